// Movie assets and the asset reader over a lossless test movie: the track's
// facts, each frame's exact colour and time, the end of the track, cancelling,
// and the URLs that are refused.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "Platform/AVFoundation/MovieAsset.h"
#include "Platform/CoreVideo/VideoBuffers.h"

namespace
{
// Loads a short test movie by path and by file URL, checks its facts, and reads it frame by frame.
// An asset is loaded first, then a reader is made from it, started, and asked for samples until it
// returns null; its status then tells a finished read from a cancelled one. Refused URLs and a
// reader given a non-file URL must fail with a stated error. Counts of live video objects before
// and after show that no frame is left behind.
TEST(MovieAsset, DescribesTheFirstVideoTrack)
{
    for (const std::string& url : {std::string(NORVA_TEST_MOVIE), "file://" + std::string(NORVA_TEST_MOVIE)})
    {
        MovieAsset asset;
        std::string error;
        ASSERT_TRUE(MovieAsset::Load(url, asset, error)) << error;
        EXPECT_TRUE(asset.playable);
        EXPECT_EQ(asset.width, 64);
        EXPECT_EQ(asset.height, 48);
        EXPECT_NEAR(asset.duration, 0.3, 0.01);
    }
}

// (url, file?) and whether the asset loads.
TEST(MovieAsset, RefusesProtocolsOutsideTheWhitelist)
{
    // The first three rows are refused by protocol name. The last counts as a file but does not
    // exist, so its error comes from opening it.
    const struct
    {
        std::string url;
        bool file;
        const char* error;
    } cases[] = {
        {"concat:" NORVA_TEST_MOVIE "|" NORVA_TEST_MOVIE, false, "protocol not allowed: concat"},
        {"pipe:0", false, "protocol not allowed: pipe"},
        {"subfile,,start,0,end,0,,:" NORVA_TEST_MOVIE, false, "protocol not allowed: subfile"},
        {"/nonexistent/movie.mkv", true, "No such file or directory"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(IsFileMovieURL(c.url), c.file) << c.url;
        MovieAsset asset;
        std::string error;
        EXPECT_FALSE(MovieAsset::Load(c.url, asset, error)) << c.url;
        // rfind from position 0 can match only at the start, so this is a prefix test and further
        // detail in the message is allowed.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.url << ": " << error;
    }
    EXPECT_FALSE(IsFileMovieURL("https://example.org/movie.mp4"));
}

TEST(MovieReader, DecodesEachFrameInOrderWithItsTime)
{
    // The inner block destroys the reader and the asset before the count is compared.
    const int before = VideoObject::LiveObjects();
    {
        MovieAsset asset;
        std::string error;
        ASSERT_TRUE(MovieAsset::Load(NORVA_TEST_MOVIE, asset, error)) << error;
        MovieReader reader(asset);
        ASSERT_TRUE(reader.StartReading(error)) << error;
        // BGRA of red, green and blue.
        const uint8_t colours[3][4] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(reader.status(), MovieReader::kStatusReading);
            VideoSampleBuffer* sample = reader.CopyNextSampleBuffer();
            ASSERT_NE(sample, nullptr) << i;
            // Frames are 0.1 s apart, so the three fall at 0, 0.1 and 0.2.
            EXPECT_NEAR(sample->presentationTime(), 0.1 * i, 1e-6);
            VideoPixelBuffer* image = sample->imageBuffer();
            ASSERT_EQ(image->width(), 64);
            const uint8_t* pixels = image->Lock();
            // Byte offsets of the first, last and centre pixels at 4 bytes each: 0, 3071 * 4 =
            // 12284 and 1568 * 4 = 6272. They assume rows of 64 pixels with no padding.
            for (int offset : {0, (47 * 64 + 63) * 4, (24 * 64 + 32) * 4})
                EXPECT_EQ(0, memcmp(pixels + offset, colours[i], 4)) << i << " at " << offset;
            image->Unlock();
            // The caller owns each copied sample. The image is reached through the sample, so it
            // is unlocked first.
            sample->Release();
        }
        EXPECT_EQ(reader.CopyNextSampleBuffer(), nullptr);
        // Null alone does not mean the end, as a cancelled reader returns it too; the status tells
        // them apart.
        EXPECT_EQ(reader.status(), MovieReader::kStatusCompleted);
        EXPECT_EQ(reader.error(), "");
    }
    EXPECT_EQ(VideoObject::LiveObjects(), before);
}

TEST(MovieReader, CancellingStopsTheWorkerAndDropsQueuedFrames)
{
    const int before = VideoObject::LiveObjects();
    MovieAsset asset;
    std::string error;
    ASSERT_TRUE(MovieAsset::Load(NORVA_TEST_MOVIE, asset, error)) << error;
    MovieReader reader(asset);
    ASSERT_TRUE(reader.StartReading(error)) << error;
    EXPECT_FALSE(reader.StartReading(error));
    reader.CancelReading();
    EXPECT_EQ(reader.status(), MovieReader::kStatusCancelled);
    EXPECT_EQ(reader.CopyNextSampleBuffer(), nullptr);
    // The reader is still alive here, so cancelling itself must have released the queued frames.
    EXPECT_EQ(VideoObject::LiveObjects(), before);
}

TEST(MovieReader, ReadsFilesOnly)
{
    MovieAsset asset;
    // Set by hand without Load, so that the refusal has to come from StartReading.
    asset.url = "https://example.org/movie.mkv";
    MovieReader reader(asset);
    std::string error;
    EXPECT_FALSE(reader.StartReading(error));
    EXPECT_EQ(error, "not a file URL");
    EXPECT_EQ(reader.CopyNextSampleBuffer(), nullptr);
}
}
