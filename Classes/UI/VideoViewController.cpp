/*
 * Owns a movie player built for a URL and clears the engine's background pause once the view has
 * disappeared.
 */
#include "Classes/UI/VideoViewController.h"

#include "Classes/EngineHooks.h"

NorvaVideoViewController::NorvaVideoViewController(const std::string& url)
    : m_Player(std::make_unique<MoviePlayerController>(url))
{
}

NorvaVideoViewController::~NorvaVideoViewController() = default;

void NorvaVideoViewController::viewDidDisappear(bool) { SetEngineBackgroundPaused(false); }
