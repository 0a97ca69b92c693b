/*
 * Steps the active environment's sky through the first two colours of a list. start launches the
 * WaitAndPrint sequence, which suspends for waitTime before each change while the frame loop goes
 * on.
 */
#include "presentation/changesskybox.h"

#include <string>

#include "platform/loop/time.h"
#include "platform/render/visuals.h"
#include "platform/scene/registry.h"
#include "platform/services/log.h"

namespace {
// With no active environment, or an index past the list, the sky stays as it is.
void setSky(const std::vector<zv::Color>& skies, size_t i) {
    if (zv::Environment* env = zv::Environment::active(); env && i < skies.size()) env->sky = skies[i];
}
}  // namespace

void changesskybox::start() {
    zv::log("starting " + std::to_string(zv::Time::time()));
    // Once: a sequence started every frame logged sixty times a second and left the setters fighting.
    startSequence(WaitAndPrint());
    // This marks the end of start, not of the sequence, which is still to finish its waits.
    zv::log(" Done " + std::to_string(zv::Time::time()));
}

zv::Seq changesskybox::WaitAndPrint() {
    co_await zv::wait(waitTime);
    zv::log("WaitAndPrint " + std::to_string(zv::Time::time()));
    setSky(otherskybox, 0);
    // With a single colour the sequence ends here, without a second wait.
    if (otherskybox.size() > 1) {
        co_await zv::wait(waitTime);
        setSky(otherskybox, 1);
    }
}

ZV_COMPONENT(changesskybox) {
    ZV_FIELDS(waitTime, otherskybox);
}
