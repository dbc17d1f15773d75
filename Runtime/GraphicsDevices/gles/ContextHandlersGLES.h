// The GLES devices on one GL context that moves between threads: behind the
// client device its render worker takes the context for the device, and the
// thread that asks for thread ownership takes it back.
#pragma once

class GLESContext;

// Registers the OpenGL ES 2 and 3 device factories (as RegisterGfxDeviceGLES20
// and RegisterGfxDeviceGLES30 do) so that each device they make has context
// handlers that make context current on the calling thread, or release it.
void RegisterGfxDevicesGLESOnContext(GLESContext* context);
