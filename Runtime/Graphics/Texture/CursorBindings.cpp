// Internal call of the managed Cursor, beside the textures it takes: the cursor
// state records the texture with its hot spot; nothing draws a cursor on this
// player.
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Memory/CursorState.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"

namespace
{
void Cursor_INTERNAL_CALL_SetCursor(ScriptingObjectPtr texture, const Vector2f* hotspot, int cursorMode)
{
    CursorTexture cursor;
    if (Texture* native = ScriptingObjectToObject<Texture>(texture))
    {
        cursor.instanceID = native->GetInstanceID();
        cursor.deviceTextureID = static_cast<uint32_t>(native->GetTextureID());
    }
    SetCursor(cursor, hotspot->x, hotspot->y, cursorMode);
}

const InternalCallEntry kCursorInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.Cursor::INTERNAL_CALL_SetCursor", Cursor_INTERNAL_CALL_SetCursor),
};

const ModuleDescription kCursorBindingsModule = {
    .name = "cursorbindings",
    .internalCalls = kCursorInternalCalls,
};
}

NORVA_REGISTER_MODULE(NorvaTextureCursorBindings, kCursorBindingsModule)
