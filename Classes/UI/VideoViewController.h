// The controller that shows a full-screen movie: it makes the platform's movie
// player for a URL and, when its view leaves the screen, lets the engine run again.
#pragma once

#include <memory>
#include <string>
#include "Classes/UI/ViewController.h"
#include "Platform/AVFoundation/MoviePlayerController.h"

class NorvaVideoViewController : public ViewController
{
public:
    explicit NorvaVideoViewController(const std::string& url);
    ~NorvaVideoViewController() override;
    MoviePlayerController* moviePlayer() const { return m_Player.get(); }
    void viewDidDisappear(bool animated) override;

private:
    std::unique_ptr<MoviePlayerController> m_Player;
};
