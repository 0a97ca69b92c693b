#pragma once
// Running sequences, delayed / repeating calls by name and delayed destroys.
#include <string_view>
#include <vector>

#include "platform/loop/sequence.h"
#include "platform/object/handle.h"

namespace zv {

class Component;
struct Handler;

class Scheduler {
  public:
    ~Scheduler();

    void start(Component& owner, Seq seq);
    // Room for one running sequence per component the engine holds, made as components are created (a
    // scene's load, a pool's filling) rather than when many sequences first run at once mid-run.
    void expectOwners(size_t components);
    void stopAll(const Component& owner);
    void resumeDue(double now, uint64_t frame);  // waits of seconds and of one frame
    void resumeEndOfFrame(uint64_t frame);

    void invoke(Component& owner, const Handler* h, double at, float period);
    void cancelInvokes(const Component& owner);
    bool invoking(const Component& owner) const;
    void fireInvokes(double now);

    void destroyLater(Handle object, double at);
    void fireDestroys(double now);

    void clear();

  private:
    struct Running {
        Seq::Handle h;
        Handle owner;
        bool stopped;
    };
    struct Invoke {
        Handle owner;
        const Handler* handler;
        double at;
        float period;
        bool dead;
    };
    struct LateDestroy {
        Handle object;
        double at;
    };
    void resumeWhere(bool endOfFrame, double now, uint64_t frame);
    void compact();

    std::vector<Running> seqs_;
    std::vector<Invoke> invokes_;
    std::vector<LateDestroy> destroys_;
    int depth_ = 0;  // nested resumes: compaction waits until the outermost one is done
};

}  // namespace zv
