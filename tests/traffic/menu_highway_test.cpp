// The stage menu's endless highway: segments laid end to end ahead of the ride, taken away behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/fixture.h"
#include "core/Tags.h"
#include "traffic/Move_forward.h"

using namespace zv;

class MenuHighway : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        loadGameScene("StageMenu");
        ride = findByPath("Highway/Ride");
        ASSERT_NE(ride, nullptr);
    }
    // The centres of the laid segments (the roots tagged "road" that carry the remover's collider).
    std::vector<float> laid() const {
        std::vector<float> z;
        for (Object* o : engine->objects())
            if (!o->destroyed() && o->activeInHierarchy() && o->compareTag(Tag::road) &&
                o->getComponent<BoxCollider>())
                z.push_back(o->transform().position().z);
        std::sort(z.begin(), z.end());
        return z;
    }
    Object* ride = nullptr;
};

TEST_F(MenuHighway, SegmentsAreLaidEndToEndAheadAndTakenAwayBehind) {
    float made = 0;  // the furthest segment seen so far
    for (int second = 1; second <= 120; ++second) {
        frames(60);
        const float at = ride->transform().position().z;
        std::vector<float> z = laid();
        ASSERT_FALSE(z.empty());
        for (size_t i = 1; i < z.size(); ++i) {
            EXPECT_LE(z[i] - z[i - 1], 90.0f) << "a gap in the road at " << second << " s";
            EXPECT_GE(z[i] - z[i - 1], 89.5f) << "segments laid over each other at " << second << " s";
        }
        EXPECT_GT(z.back() + 45, at + 300) << "the road reaches past the spawner at " << second << " s";
        EXPECT_GT(z.front() + 45, at - 40 - 1) << "a segment left behind the remover at " << second << " s";
        made = std::max(made, z.back());
    }
    EXPECT_GT(ride->transform().position().z, 1000) << "the ride drives on at up to 10 m/s";
    EXPECT_GT(made, 1300) << "new segments were laid";
    EXPECT_LE(laid().size(), 6u) << "the ones behind were taken away";
}
