// The sprite tests' fixture: the texture tests' engine and recording device, and
// sprites made the engine's way that are destroyed after each test.
#pragma once

#include <vector>
#include "Runtime/Graphics/Sprite/Sprite.h"
#include "tests/Runtime/Graphics/Texture/TextureTestSupport.h"

class SpriteTestBase : public TextureTest
{
protected:
    void TearDown() override
    {
        for (Sprite* sprite : sprites)
            DestroyObject(sprite);
        TextureTest::TearDown();
    }

    Sprite* NewSprite()
    {
        Sprite* sprite = static_cast<Sprite*>(NewObjectForFactory<Sprite>(kMemBaseObject, kCreateObjectDefault));
        AllocateAndAssignInstanceID(sprite);
        sprite->Reset();
        sprites.push_back(sprite);
        return sprite;
    }

    std::vector<Sprite*> sprites;
};
