// The canvas manager: the canvases that sort on their own, in render order, the
// canvas renderers whose state changed per canvas, and the frame's canvas steps.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <vector>

class Camera;
class Canvas;
class CanvasRenderer;

class CanvasManager
{
public:
    // Overlay canvases go before the first listed one of a greater sorting order;
    // others, and any canvas into an empty list, at the end.
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    void SortCanvases();
    // The index in the list; a canvas not listed gets the list's length.
    int GetRenderOrder(const Canvas& canvas) const;
    const std::vector<Canvas*>& GetCanvases() const { return m_Canvases; }

    void AddDirtyRenderer(Canvas* canvas, CanvasRenderer& renderer);
    void RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer& renderer);
    void FlushDirtyRenderers(Canvas* canvas);
    size_t GetDirtyRendererCount(Canvas* canvas) const;

    // The frame's steps.
    void UpdateCanvasRectTransforms();
    void AlignCameraCanvases();
    void SubmitWorldCanvases();
    void SubmitCameraCanvases();
    void RenderOverlays();
    // A camera rendered on its own: world canvases and this camera's canvases, for it only.
    void SubmitCanvasesForCamera(Camera& camera);

private:
    std::vector<Canvas*> m_Canvases;
    std::map<Canvas*, std::set<CanvasRenderer*>> m_DirtyRenderers;
};

// Null before the canvas class is initialised and after its clean-up.
CanvasManager* GetCanvasManager();
void CreateCanvasManager();
void DestroyCanvasManager();
// The managed "Canvas.SendWillRenderCanvases", when the script runtime runs.
void SendWillRenderCanvases();
