#pragma once
// The small value types of the advertising client: the request, the data each event carries, and the
// event list a game component subscribes its handlers to.
#include <functional>
#include <string>
#include <vector>

namespace cr::ads {

class Ad;

// A request for an advert. The house adverts take no targeting options, so the builder only builds.
struct AdRequest {
    class Builder {
    public:
        AdRequest build() const { return {}; }
    };
};

// Data of the events that carry nothing (loaded, opening, closed, leaving the application).
struct AdEventArgs {};

// Data of a failed load or a failed show.
struct AdErrorEventArgs {
    std::string message;
};

// What the advert says the player earned by watching to the end; the game decides what it pays.
struct Reward {
    std::string type;
    double amount = 0;
};

// One event of an ad. Handlers get the ad that raised it and the event's data, always on the game
// thread and from the frame loop (never from inside load or show).
template <class Args>
class AdEvent {
public:
    using Handler = std::function<void(Ad& sender, const Args& args)>;

    void subscribe(Handler handler) { handlers_.push_back(std::move(handler)); }
    // A member function of the ad's owner; the client drops events once the owner is gone, so `owner`
    // is never called after its component has been destroyed.
    template <class T>
    void subscribe(T* owner, void (T::*handler)(Ad&, const Args&)) {
        handlers_.push_back([owner, handler](Ad& sender, const Args& args) { (owner->*handler)(sender, args); });
    }
    void clear() { handlers_.clear(); }

    void raise(Ad& sender, const Args& args) const {
        const auto handlers = handlers_;  // a handler may subscribe more
        for (const auto& h : handlers) h(sender, args);
    }

private:
    std::vector<Handler> handlers_;
};

}  // namespace cr::ads
