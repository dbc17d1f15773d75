// Internal calls of the managed RectTransform, RectTransformUtility,
// CanvasGroup, CanvasRenderer and Canvas. Receivers resolve with their class
// test and raise NullReferenceException when that fails; the utility calls take
// their object arguments without raising.
#include "Runtime/Canvas/CanvasBindings.h"

#include <algorithm>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasGroup.h"
#include "Runtime/Canvas/CanvasManager.h"
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/Canvas/RectTransform.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Mono/ScriptingHelpers.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// T is the class the receiver is tested against. The result is dereferenced without a check, which
// relies on the raising call not returning when it fails.
template<class T>
T& Self(ScriptingObjectPtr self)
{
    return *ScriptingObjectToObjectOrRaise<T>(self);
}

// ---- RectTransform ----

void RectTransform_INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* value) { *value = Self<RectTransform>(self).GetRect(); }

// Defines a getter and a setter that pass the vector through a pointer. The first argument is
// pasted into both function names, so (pivot, GetPivot, SetPivot) gives
// RectTransform_INTERNAL_get_pivot and RectTransform_INTERNAL_set_pivot; the other two are the
// native methods called.
#define RECT_TRANSFORM_PAIR(Name, Getter, Setter)                                          \
    void RectTransform_INTERNAL_get_##Name(ScriptingObjectPtr self, Vector2f* value)       \
    {                                                                                      \
        *value = Self<RectTransform>(self).Getter();                                       \
    }                                                                                      \
    void RectTransform_INTERNAL_set_##Name(ScriptingObjectPtr self, const Vector2f* value) \
    {                                                                                      \
        Self<RectTransform>(self).Setter(*value);                                          \
    }
// A property added here also needs its two functions listed in kCanvasInternalCalls, under the
// same pasted names, before it can be bound.
RECT_TRANSFORM_PAIR(anchorMin, GetAnchorMin, SetAnchorMin)
RECT_TRANSFORM_PAIR(anchorMax, GetAnchorMax, SetAnchorMax)
RECT_TRANSFORM_PAIR(anchoredPosition, GetAnchoredPosition, SetAnchoredPosition)
RECT_TRANSFORM_PAIR(sizeDelta, GetSizeDelta, SetSizeDelta)
RECT_TRANSFORM_PAIR(pivot, GetPivot, SetPivot)
#undef RECT_TRANSFORM_PAIR

ScriptingObjectPtr RectTransform_get_drivenByObject(ScriptingObjectPtr self)
{
    // The native object is turned into its managed counterpart on the way out; the setter below
    // does the reverse.
    return ObjectToScriptingObject(Self<RectTransform>(self).GetDrivenByObject());
}
void RectTransform_set_drivenByObject(ScriptingObjectPtr self, ScriptingObjectPtr driver)
{
    // The driver is converted as a plain Object, so it is not tied to one component class. This
    // conversion does not raise, unlike the one for the receiver.
    Self<RectTransform>(self).SetDrivenByObject(ScriptingObjectToObject<Object>(driver));
}
// The property set crosses as a plain int in both directions and is neither masked nor checked
// here, so the bits a script sets reach SetDrivenProperties unchanged.
int RectTransform_get_drivenProperties(ScriptingObjectPtr self) { return Self<RectTransform>(self).GetDrivenProperties(); }
void RectTransform_set_drivenProperties(ScriptingObjectPtr self, int value)
{
    Self<RectTransform>(self).SetDrivenProperties(value);
}

// ---- RectTransformUtility ----

bool RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint(ScriptingObjectPtr rect, const Vector2f* point,
                                                                     ScriptingObjectPtr camera)
{
    // The rect and the camera are resolved without raising, so a missing one is left for
    // RectangleContainsScreenPoint to deal with. The point is read through its pointer at once and
    // must not be null.
    return RectTransformUtility::RectangleContainsScreenPoint(ScriptingObjectToObject<RectTransform>(rect), *point,
                                                              ScriptingObjectToObject<Camera>(camera));
}

// The result goes out through the output pointer, unlike PixelAdjustRect below, which returns its
// struct by value. The element is resolved as a Transform, not as a RectTransform, so the wider
// class is accepted here.
void RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint(const Vector2f* point, ScriptingObjectPtr element,
                                                         ScriptingObjectPtr canvas, Vector2f* output)
{
    *output = RectTransformUtility::PixelAdjustPoint(*point, ScriptingObjectToObject<Transform>(element),
                                                     ScriptingObjectToObject<Canvas>(canvas));
}

// Both arguments use the conversion that does not raise, so the native function has to cope with a
// rect or canvas that did not resolve. The Rectf is returned by value, and the managed declaration
// has to agree with that.
Rectf RectTransformUtility_PixelAdjustRect(ScriptingObjectPtr rect, ScriptingObjectPtr canvas)
{
    return RectTransformUtility::PixelAdjustRect(ScriptingObjectToObject<RectTransform>(rect),
                                                 ScriptingObjectToObject<Canvas>(canvas));
}

// ---- CanvasGroup ----

float CanvasGroup_get_alpha(ScriptingObjectPtr self) { return Self<CanvasGroup>(self).GetAlpha(); }
// The value is handed on as the script gave it; no clamping to 0..1 takes place at this level.
void CanvasGroup_set_alpha(ScriptingObjectPtr self, float value) { Self<CanvasGroup>(self).SetAlpha(value); }
bool CanvasGroup_get_interactable(ScriptingObjectPtr self) { return Self<CanvasGroup>(self).GetInteractable(); }
void CanvasGroup_set_interactable(ScriptingObjectPtr self, bool value) { Self<CanvasGroup>(self).SetInteractable(value); }
bool CanvasGroup_get_blocksRaycasts(ScriptingObjectPtr self) { return Self<CanvasGroup>(self).GetBlocksRaycasts(); }
void CanvasGroup_set_blocksRaycasts(ScriptingObjectPtr self, bool value) { Self<CanvasGroup>(self).SetBlocksRaycasts(value); }
bool CanvasGroup_get_ignoreParentGroups(ScriptingObjectPtr self) { return Self<CanvasGroup>(self).GetIgnoreParentGroups(); }
// This setter stores the flag on the group alone; nothing in the binding walks the hierarchy.
void CanvasGroup_set_ignoreParentGroups(ScriptingObjectPtr self, bool value)
{
    Self<CanvasGroup>(self).SetIgnoreParentGroups(value);
}

// ---- CanvasRenderer ----

void CanvasRenderer_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, const ColorRGBAf* color)
{
    // The colour is read through the pointer before the call, so it has to point at a valid
    // ColorRGBAf for the time of the call.
    Self<CanvasRenderer>(self).SetColor(*color);
}
ColorRGBAf CanvasRenderer_GetColor(ScriptingObjectPtr self) { return Self<CanvasRenderer>(self).GetColor(); }
// Alpha has no accessor of its own on the native side; it is the fourth component of the colour,
// and CanvasRenderer_SetAlpha writes it back to the same place.
float CanvasRenderer_GetAlpha(ScriptingObjectPtr self) { return Self<CanvasRenderer>(self).GetColor().a; }
// Reads the whole colour, replaces one component and writes it back, so red, green and blue
// survive: (1, 0.5, 0, 1) with alpha 0.25 becomes (1, 0.5, 0, 0.25). Going through SetColor gives
// an alpha change the same handling as a colour change.
void CanvasRenderer_SetAlpha(ScriptingObjectPtr self, float alpha)
{
    CanvasRenderer& renderer = Self<CanvasRenderer>(self);
    ColorRGBAf color = renderer.GetColor();
    color.a = alpha;
    renderer.SetColor(color);
}
bool CanvasRenderer_get_isMask(ScriptingObjectPtr self) { return Self<CanvasRenderer>(self).GetIsMask(); }
void CanvasRenderer_set_isMask(ScriptingObjectPtr self, bool value) { Self<CanvasRenderer>(self).SetIsMask(value); }
// Material and texture are set together in one call, so a script that wants to change one has to
// pass the other again. Both use the conversion that does not raise; only a bad receiver does.
void CanvasRenderer_SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, ScriptingObjectPtr texture)
{
    Self<CanvasRenderer>(self).SetMaterial(ScriptingObjectToObject<Material>(material),
                                           ScriptingObjectToObject<Texture>(texture));
}
ScriptingObjectPtr CanvasRenderer_GetMaterial(ScriptingObjectPtr self)
{
    return ObjectToScriptingObject(Self<CanvasRenderer>(self).GetMaterial());
}

// The list's storage array and count, read where the class library keeps them.
void CanvasRenderer_SetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    // The receiver is resolved before the list is looked at, so a bad receiver raises even when
    // the list is null.
    CanvasRenderer& renderer = Self<CanvasRenderer>(self);
    // A null list is a request for no vertices, not an error: the renderer is left with a null
    // array and a count of 0.
    if (list == nullptr)
    {
        renderer.SetVertices(nullptr, 0);
        return;
    }
    // The fields are looked up by name on the class of the object passed in, so this depends on
    // the class library calling them _items and _size.
    MonoClass* klass = mono_object_get_class(list);
    MonoClassField* itemsField = mono_class_get_field_from_name(klass, "_items");
    MonoClassField* sizeField = mono_class_get_field_from_name(klass, "_size");
    // An object whose class lacks either field is treated like a null list. The test has to come
    // before the reads below, which need both field handles.
    if (itemsField == nullptr || sizeField == nullptr)
    {
        renderer.SetVertices(nullptr, 0);
        return;
    }
    // mono_field_get_value copies the field into the variable it is given. A reference field
    // yields the object pointer and _size a 32-bit integer, so the two variable types must fit the
    // fields.
    MonoArray* items = nullptr;
    int32_t size = 0;
    mono_field_get_value(list, itemsField, &items);
    mono_field_get_value(list, sizeField, &size);
    // This is the capacity of the storage array, which is commonly larger than the number of items
    // in the list. A null array counts as length 0.
    const int length = items != nullptr ? int(mono_array_length(items)) : 0;
    // The list's own count decides, held within the storage so that the renderer is not told of
    // elements beyond the array. With a length of 8, a size of 6 gives 6 and a size of 10 gives 8;
    // without an array the result is 0.
    const int count = std::clamp(size, 0, length);
    // The address is taken only for a positive count, since items may be null otherwise. The
    // managed elements are read directly as UIVertex, so the managed struct must keep the same
    // field order and size as the native one.
    renderer.SetVertices(count > 0 ? static_cast<const UIVertex*>(
                                         static_cast<const void*>(mono_array_addr_with_size(items, int(sizeof(UIVertex)), 0)))
                                   : nullptr,
                         count);
}

// The variant for a plain array, where the script states how many elements to use. That lets it
// pass a larger, reused array and fill just the front of it.
void CanvasRenderer_SetVerticesInternalArray(ScriptingObjectPtr self, ScriptingArrayPtr vertices, int size)
{
    CanvasRenderer& renderer = Self<CanvasRenderer>(self);
    const int length = GetScriptingArrayLengthOrZero(vertices);
    // The smaller of length and size wins, and negatives become 0: with a length of 100, a size of
    // 40 gives 40, 200 gives 100 and -1 gives 0.
    const int count = std::max(0, std::min(length, size));
    // As with the list, an empty result passes null and 0 and does not ask for the address of
    // element 0, which an empty array does not have.
    renderer.SetVertices(
        count > 0 ? static_cast<const UIVertex*>(GetScriptingArrayElementAddressSized(vertices, 0, int(sizeof(UIVertex))))
                  : nullptr,
        count);
}

void CanvasRenderer_Clear(ScriptingObjectPtr self) { Self<CanvasRenderer>(self).Clear(); }
int CanvasRenderer_get_relativeDepth(ScriptingObjectPtr self) { return Self<CanvasRenderer>(self).GetRelativeDepth(); }
int CanvasRenderer_get_absoluteDepth(ScriptingObjectPtr self) { return Self<CanvasRenderer>(self).GetAbsoluteDepth(); }

// ---- Canvas ----

int Canvas_get_renderMode(ScriptingObjectPtr self) { return Self<Canvas>(self).GetRenderMode(); }
// The mode arrives as an integer, and its range is not checked before it is passed on.
void Canvas_set_renderMode(ScriptingObjectPtr self, int mode) { Self<Canvas>(self).SetRenderMode(mode); }
bool Canvas_get_isRootCanvas(ScriptingObjectPtr self) { return Self<Canvas>(self).IsRootCanvas(); }
ScriptingObjectPtr Canvas_get_worldCamera(ScriptingObjectPtr self)
{
    // The getter answers the camera object, although the setter below hands the canvas an instance
    // ID.
    return ObjectToScriptingObject(Self<Canvas>(self).GetCamera());
}
void Canvas_set_worldCamera(ScriptingObjectPtr self, ScriptingObjectPtr camera)
{
    Canvas& canvas = Self<Canvas>(self);
    // This conversion may answer null, and that is the way a script removes the camera.
    Camera* native = ScriptingObjectToObject<Camera>(camera);
    // The canvas is given the camera's instance ID instead of a pointer. 0 stands for no camera,
    // so null must be turned into 0 here and not be dereferenced.
    canvas.SetCamera(native != nullptr ? native->GetInstanceID() : 0);
}
void Canvas_INTERNAL_get_pixelRect(ScriptingObjectPtr self, Rectf* value) { *value = Self<Canvas>(self).GetPixelRect(); }
float Canvas_get_scaleFactor(ScriptingObjectPtr self) { return Self<Canvas>(self).GetScaleFactor(); }
// Zero and negative factors are not filtered here; they reach SetScaleFactor as given.
void Canvas_set_scaleFactor(ScriptingObjectPtr self, float value) { Self<Canvas>(self).SetScaleFactor(value); }
float Canvas_get_referencePixelsPerUnit(ScriptingObjectPtr self) { return Self<Canvas>(self).GetReferencePixelsPerUnit(); }
void Canvas_set_referencePixelsPerUnit(ScriptingObjectPtr self, float value)
{
    Self<Canvas>(self).SetReferencePixelsPerUnit(value);
}
bool Canvas_get_overridePixelPerfect(ScriptingObjectPtr self) { return Self<Canvas>(self).GetOverridePixelPerfect(); }
void Canvas_set_overridePixelPerfect(ScriptingObjectPtr self, bool value) { Self<Canvas>(self).SetOverridePixelPerfect(value); }
bool Canvas_get_pixelPerfect(ScriptingObjectPtr self) { return Self<Canvas>(self).GetPixelPerfect(); }
void Canvas_set_pixelPerfect(ScriptingObjectPtr self, bool value) { Self<Canvas>(self).SetPixelPerfect(value); }
float Canvas_get_planeDistance(ScriptingObjectPtr self) { return Self<Canvas>(self).GetPlaneDistance(); }
void Canvas_set_planeDistance(ScriptingObjectPtr self, float value) { Self<Canvas>(self).SetPlaneDistance(value); }
// The order is asked of the manager, which works it out for the given canvas, so there is no
// matching setter. The receiver is resolved first and raises even when no manager exists; without
// a manager the answer is 0.
int Canvas_get_renderOrder(ScriptingObjectPtr self)
{
    Canvas& canvas = Self<Canvas>(self);
    CanvasManager* manager = GetCanvasManager();
    return manager != nullptr ? manager->GetRenderOrder(canvas) : 0;
}
bool Canvas_get_overrideSorting(ScriptingObjectPtr self) { return Self<Canvas>(self).GetOverrideSorting(); }
void Canvas_set_overrideSorting(ScriptingObjectPtr self, bool value) { Self<Canvas>(self).SetOverrideSorting(value); }
int Canvas_get_sortingOrder(ScriptingObjectPtr self) { return Self<Canvas>(self).GetSortingOrder(); }
void Canvas_set_sortingOrder(ScriptingObjectPtr self, int value) { Self<Canvas>(self).SetSortingOrder(value); }
// The native ID is unsigned while the script side sees an int. The two casts undo each other, so
// an ID with its top bit set shows up as a negative number and still comes back unchanged:
// 4294967295 reads as -1, and setting -1 passes 4294967295.
int Canvas_get_sortingLayerID(ScriptingObjectPtr self) { return int(Self<Canvas>(self).GetSortingLayerID()); }
void Canvas_set_sortingLayerID(ScriptingObjectPtr self, int value) { Self<Canvas>(self).SetSortingLayerID(uint32_t(value)); }
ScriptingStringPtr Canvas_get_sortingLayerName(ScriptingObjectPtr self)
{
    // Creates a managed string from the native name on each read, so a script that reads it in a
    // loop allocates each time.
    return CreateScriptingStringFromStdString(Self<Canvas>(self).GetSortingLayerName());
}
void Canvas_set_sortingLayerName(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Canvas& canvas = Self<Canvas>(self);
    // A null name is replaced with an empty string before the conversion, so it does not raise and
    // SetSortingLayerName receives a valid std::string.
    canvas.SetSortingLayerName(name != nullptr ? ScriptingStringToStdString(name) : std::string());
}
// Static on the managed side: there is no receiver to resolve, so this and the text variant below
// have no NullReferenceException path of their own.
ScriptingObjectPtr Canvas_GetDefaultCanvasMaterial() { return ObjectToScriptingObject(GetDefaultCanvasMaterial()); }
ScriptingObjectPtr Canvas_GetDefaultCanvasTextMaterial() { return ObjectToScriptingObject(GetDefaultCanvasTextMaterial()); }

// Pairs each managed method, written as namespace, class and method, with its function. The text
// must match the managed declaration exactly, and the compiler cannot check that, nor that the
// parameters agree. The functions have internal linkage, so one left out of this table cannot be
// reached from outside; a new binding needs both its function and its entry.
const InternalCallEntry kCanvasInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.RectTransform::INTERNAL_get_rect", RectTransform_INTERNAL_get_rect),
    NORVA_BINDING("NorvaEngine.RectTransform::INTERNAL_get_anchorMin", RectTransform_INTERNAL_get_anchorMin),
    NORVA_BINDING("NorvaEngine.RectTransform::INTERNAL_set_anchorMin", RectTransform_INTERNAL_set_anchorMin),
    NORVA_BINDING("NorvaEngine.RectTransform::INTERNAL_get_anchorMax", RectTransform_INTERNAL_get_anchorMax),
    NORVA_BINDING("NorvaEngine.RectTransform::INTERNAL_set_anchorMax", RectTransform_INTERNAL_set_anchorMax),
    NORVA_BINDING("NorvaEngine.RectTransform::INTERNAL_get_anchoredPosition", RectTransform_INTERNAL_get_anchoredPosition),
    NORVA_BINDING("NorvaEngine.RectTransform::INTERNAL_set_anchoredPosition", RectTransform_INTERNAL_set_anchoredPosition),
    NORVA_BINDING("NorvaEngine.RectTransform::INTERNAL_get_sizeDelta", RectTransform_INTERNAL_get_sizeDelta),
    NORVA_BINDING("NorvaEngine.RectTransform::INTERNAL_set_sizeDelta", RectTransform_INTERNAL_set_sizeDelta),
    NORVA_BINDING("NorvaEngine.RectTransform::INTERNAL_get_pivot", RectTransform_INTERNAL_get_pivot),
    NORVA_BINDING("NorvaEngine.RectTransform::INTERNAL_set_pivot", RectTransform_INTERNAL_set_pivot),
    NORVA_BINDING("NorvaEngine.RectTransform::get_drivenByObject", RectTransform_get_drivenByObject),
    NORVA_BINDING("NorvaEngine.RectTransform::set_drivenByObject", RectTransform_set_drivenByObject),
    NORVA_BINDING("NorvaEngine.RectTransform::get_drivenProperties", RectTransform_get_drivenProperties),
    NORVA_BINDING("NorvaEngine.RectTransform::set_drivenProperties", RectTransform_set_drivenProperties),

    NORVA_BINDING("NorvaEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint",
                  RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint),
    NORVA_BINDING("NorvaEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint",
                  RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint),
    NORVA_BINDING("NorvaEngine.RectTransformUtility::PixelAdjustRect", RectTransformUtility_PixelAdjustRect),

    NORVA_BINDING("NorvaEngine.CanvasGroup::get_alpha", CanvasGroup_get_alpha),
    NORVA_BINDING("NorvaEngine.CanvasGroup::set_alpha", CanvasGroup_set_alpha),
    NORVA_BINDING("NorvaEngine.CanvasGroup::get_interactable", CanvasGroup_get_interactable),
    NORVA_BINDING("NorvaEngine.CanvasGroup::set_interactable", CanvasGroup_set_interactable),
    NORVA_BINDING("NorvaEngine.CanvasGroup::get_blocksRaycasts", CanvasGroup_get_blocksRaycasts),
    NORVA_BINDING("NorvaEngine.CanvasGroup::set_blocksRaycasts", CanvasGroup_set_blocksRaycasts),
    NORVA_BINDING("NorvaEngine.CanvasGroup::get_ignoreParentGroups", CanvasGroup_get_ignoreParentGroups),
    NORVA_BINDING("NorvaEngine.CanvasGroup::set_ignoreParentGroups", CanvasGroup_set_ignoreParentGroups),

    NORVA_BINDING("NorvaEngine.CanvasRenderer::INTERNAL_CALL_SetColor", CanvasRenderer_INTERNAL_CALL_SetColor),
    NORVA_BINDING("NorvaEngine.CanvasRenderer::GetColor", CanvasRenderer_GetColor),
    NORVA_BINDING("NorvaEngine.CanvasRenderer::GetAlpha", CanvasRenderer_GetAlpha),
    NORVA_BINDING("NorvaEngine.CanvasRenderer::SetAlpha", CanvasRenderer_SetAlpha),
    NORVA_BINDING("NorvaEngine.CanvasRenderer::get_isMask", CanvasRenderer_get_isMask),
    NORVA_BINDING("NorvaEngine.CanvasRenderer::set_isMask", CanvasRenderer_set_isMask),
    NORVA_BINDING("NorvaEngine.CanvasRenderer::SetMaterial", CanvasRenderer_SetMaterial),
    NORVA_BINDING("NorvaEngine.CanvasRenderer::GetMaterial", CanvasRenderer_GetMaterial),
    NORVA_BINDING("NorvaEngine.CanvasRenderer::SetVerticesInternal", CanvasRenderer_SetVerticesInternal),
    NORVA_BINDING("NorvaEngine.CanvasRenderer::SetVerticesInternalArray", CanvasRenderer_SetVerticesInternalArray),
    NORVA_BINDING("NorvaEngine.CanvasRenderer::Clear", CanvasRenderer_Clear),
    NORVA_BINDING("NorvaEngine.CanvasRenderer::get_relativeDepth", CanvasRenderer_get_relativeDepth),
    NORVA_BINDING("NorvaEngine.CanvasRenderer::get_absoluteDepth", CanvasRenderer_get_absoluteDepth),

    NORVA_BINDING("NorvaEngine.Canvas::get_renderMode", Canvas_get_renderMode),
    NORVA_BINDING("NorvaEngine.Canvas::set_renderMode", Canvas_set_renderMode),
    NORVA_BINDING("NorvaEngine.Canvas::get_isRootCanvas", Canvas_get_isRootCanvas),
    NORVA_BINDING("NorvaEngine.Canvas::get_worldCamera", Canvas_get_worldCamera),
    NORVA_BINDING("NorvaEngine.Canvas::set_worldCamera", Canvas_set_worldCamera),
    NORVA_BINDING("NorvaEngine.Canvas::INTERNAL_get_pixelRect", Canvas_INTERNAL_get_pixelRect),
    NORVA_BINDING("NorvaEngine.Canvas::get_scaleFactor", Canvas_get_scaleFactor),
    NORVA_BINDING("NorvaEngine.Canvas::set_scaleFactor", Canvas_set_scaleFactor),
    NORVA_BINDING("NorvaEngine.Canvas::get_referencePixelsPerUnit", Canvas_get_referencePixelsPerUnit),
    NORVA_BINDING("NorvaEngine.Canvas::set_referencePixelsPerUnit", Canvas_set_referencePixelsPerUnit),
    NORVA_BINDING("NorvaEngine.Canvas::get_overridePixelPerfect", Canvas_get_overridePixelPerfect),
    NORVA_BINDING("NorvaEngine.Canvas::set_overridePixelPerfect", Canvas_set_overridePixelPerfect),
    NORVA_BINDING("NorvaEngine.Canvas::get_pixelPerfect", Canvas_get_pixelPerfect),
    NORVA_BINDING("NorvaEngine.Canvas::set_pixelPerfect", Canvas_set_pixelPerfect),
    NORVA_BINDING("NorvaEngine.Canvas::get_planeDistance", Canvas_get_planeDistance),
    NORVA_BINDING("NorvaEngine.Canvas::set_planeDistance", Canvas_set_planeDistance),
    NORVA_BINDING("NorvaEngine.Canvas::get_renderOrder", Canvas_get_renderOrder),
    NORVA_BINDING("NorvaEngine.Canvas::get_overrideSorting", Canvas_get_overrideSorting),
    NORVA_BINDING("NorvaEngine.Canvas::set_overrideSorting", Canvas_set_overrideSorting),
    NORVA_BINDING("NorvaEngine.Canvas::get_sortingOrder", Canvas_get_sortingOrder),
    NORVA_BINDING("NorvaEngine.Canvas::set_sortingOrder", Canvas_set_sortingOrder),
    NORVA_BINDING("NorvaEngine.Canvas::get_sortingLayerID", Canvas_get_sortingLayerID),
    NORVA_BINDING("NorvaEngine.Canvas::set_sortingLayerID", Canvas_set_sortingLayerID),
    NORVA_BINDING("NorvaEngine.Canvas::get_sortingLayerName", Canvas_get_sortingLayerName),
    NORVA_BINDING("NorvaEngine.Canvas::set_sortingLayerName", Canvas_set_sortingLayerName),
    NORVA_BINDING("NorvaEngine.Canvas::GetDefaultCanvasMaterial", Canvas_GetDefaultCanvasMaterial),
    NORVA_BINDING("NorvaEngine.Canvas::GetDefaultCanvasTextMaterial", Canvas_GetDefaultCanvasTextMaterial),
};
}

// The span views an array with static storage, so it stays valid for the life of the program and
// the caller owns nothing. Its length follows the array, so adding an entry needs no change here.
std::span<const InternalCallEntry> GetCanvasInternalCalls() { return kCanvasInternalCalls; }
