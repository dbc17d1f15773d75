// Drawing objects with a replacement shader chosen per material by a tag: the
// camera's depth and depth-normals textures, and script renders with a
// replacement shader.
#pragma once

#include <string>
#include <vector>
#include "Runtime/Camera/RenderLoop.h"

class Camera;
class RenderTexture;
class Shader;

// The builtin depth shaders, null when missing or not supported by the device.
Shader* GetCameraDepthTextureShader();
Shader* GetCameraDepthNormalsTextureShader();

// Whether the device can render the cameras' depth textures at all.
bool CanUseCameraDepthTextures();

// Every material of every node's renderer, drawn with the replacement sub-shader
// the material's value of `tag` selects (the first sub-shader for an empty tag).
void RenderReplacementObjects(const std::vector<VisibleNode>& nodes, Shader* replacement, const std::string& tag);
// The same over the records of a render-object list.
void RenderSceneShaderReplacement(const RenderObjectList& objects, Shader* replacement, const std::string& tag);

// Adds the list's objects to the depth textures the deferred loop produced;
// nothing without a depth texture.
void RenderDepthTexturesForLoop(Camera& camera, RenderTexture* depth, RenderTexture* depthNormals,
                                const RenderObjectList& objects, bool depthCopied, bool skipDepth, bool afterForwardOpaque);
