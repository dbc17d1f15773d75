// Internal calls of the managed GL: the world, view and projection stacks that
// save and restore the device transforms around immediate drawing.
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/MatrixStack.h"

namespace
{
struct DeviceMatrixStacks
{
    MatrixStack world;
    MatrixStack view;
    MatrixStack projection;
};
DeviceMatrixStacks s_Stacks;

void InitializeGLBindings() { s_Stacks = DeviceMatrixStacks(); }

void GL_PushMatrix()
{
    GfxDevice& device = GetGfxDevice();
    s_Stacks.view.Push(device.GetViewMatrix());
    s_Stacks.world.Push(device.GetWorldMatrix());
    s_Stacks.projection.Push(device.GetProjectionMatrix());
}

void GL_PopMatrix()
{
    s_Stacks.view.Pop();
    s_Stacks.world.Pop();
    s_Stacks.projection.Pop();
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(s_Stacks.view.GetMatrix());
    device.SetWorldMatrix(s_Stacks.world.GetMatrix());
    device.SetProjectionMatrix(s_Stacks.projection.GetMatrix());
}

const InternalCallEntry kGLInternalCalls[] = {
    NORVA_BINDING("NorvaEngine.GL::PushMatrix", GL_PushMatrix),
    NORVA_BINDING("NorvaEngine.GL::PopMatrix", GL_PopMatrix),
};

const ModuleDescription kGLBindingsModule = {
    .name = "glbindings",
    .internalCalls = kGLInternalCalls,
    .initialize = &InitializeGLBindings,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsGL, kGLBindingsModule)
