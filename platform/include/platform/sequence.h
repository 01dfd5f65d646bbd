#pragma once
// Timed sequences: a component starts one with startSequence(); its first step runs at once, and each
// `co_await WaitSeconds{s}` resumes it once s seconds of scaled game time have passed (so waits stand still
// at time scale 0). A sequence ends when it returns, or when the object that started it is destroyed.
#include <coroutine>
#include <exception>
#include <utility>

namespace cr {

class Sequence {
public:
    struct promise_type {
        double waitSeconds = 0;  // length of the wait the sequence is suspended in
        std::exception_ptr error;
        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { destroy(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    // Runs the sequence up to its next wait; returns the wait length (ignored once done).
    double resume() {
        handle_.promise().waitSeconds = 0;
        handle_.resume();
        if (handle_.promise().error) std::rethrow_exception(std::exchange(handle_.promise().error, nullptr));
        return handle_.promise().waitSeconds;
    }

private:
    void destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Suspends the running sequence for a number of seconds of scaled game time.
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept { h.promise().waitSeconds = seconds; }
    void await_resume() const noexcept {}
};

}  // namespace cr
