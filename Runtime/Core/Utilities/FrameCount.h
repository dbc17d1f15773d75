// The player loop's frame number: advanced once at the end of every frame, read
// by caches below the player that stamp what a frame used.
#pragma once

extern int g_PlayerLoopFrameCount;
