/*
 * Turns an animation's JSON into an AnimationController and keeps the results by name.
 * AnimationLibrary::get reads the file and hands the parsed JSON to parseAnimation, where
 * readController walks it with Readers that carry the path of the value at hand. The first mistake
 * throws BadData, which parseAnimation turns into an error text beside a null controller. A
 * finished controller refers to states by index, and its tracks have at least one sprite or key,
 * with keys in order of time; sample and frameAt depend on that.
 */
#include "platform/render/animation_data.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "platform/asset_source.h"
#include "platform/file_text.h"
#include "platform/runtime.h"

namespace cr {
namespace {

using Json = nlohmann::json;

// Carries a complaint from Reader::fail up to parseAnimation, which catches it; it does not leave
// this source file.
struct BadData : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads one JSON object, naming where it sits in every complaint.
class Reader {
public:
    // Keeps a reference to the JSON, so the value must outlive the Reader; the path is its own
    // copy.
    Reader(const Json& j, std::string where) : j_(j), where_(std::move(where)) {}

    [[noreturn]] void fail(const std::string& what) const { throw BadData(where_ + ": " + what); }
    // Extends the path by one key: "fps" under "states[0]" gives "states[0].fps", while at the
    // root, whose path is empty, it is just "fps".
    std::string at(const std::string& key) const { return where_.empty() ? key : where_ + "." + key; }

    // Refuses misspelled keys instead of ignoring them, and accepts "comment" in any object
    // checked here. It also establishes that the value is an object, which the keyed readers below
    // rely on.
    void onlyKeys(std::initializer_list<const char*> allowed) const {
        if (!j_.is_object()) fail("expected a JSON object");
        for (auto it = j_.begin(); it != j_.end(); ++it) {
            bool known = it.key() == "comment";
            for (const char* a : allowed) known = known || it.key() == a;
            if (!known) fail("unknown key \"" + it.key() + "\"");
        }
    }
    bool has(const char* key) const { return j_.contains(key); }
    const Json& raw(const char* key) const { return j_.at(key); }

    // The fallback covers an absent key alone. A key that is present with another type, null
    // included, is an error even when there is a fallback.
    std::string string(const char* key, std::optional<std::string> fallback = std::nullopt) const {
        if (!has(key)) {
            if (fallback) return *fallback;
            fail("\"" + std::string(key) + "\" is missing");
        }
        // The const operator[] must not be used with a missing key, which is why has() comes first
        // here and in the readers below.
        if (!j_[key].is_string()) Reader(j_[key], at(key)).fail("expected a string");
        return j_[key].get<std::string>();
    }
    bool boolean(const char* key, bool fallback) const {
        if (!has(key)) return fallback;
        if (!j_[key].is_boolean()) Reader(j_[key], at(key)).fail("expected true or false");
        return j_[key].get<bool>();
    }
    float number(const char* key, std::optional<float> fallback = std::nullopt) const {
        if (!has(key)) {
            if (fallback) return *fallback;
            fail("\"" + std::string(key) + "\" is missing");
        }
        return numberOf(j_[key], at(key));
    }
    static float numberOf(const Json& j, const std::string& where) {
        if (!j.is_number()) Reader(j, where).fail("expected a number");
        const double d = j.get<double>();
        // Checked as a double, before the narrowing, so a huge value is reported instead of
        // turning into a float infinity.
        if (!std::isfinite(d) || std::fabs(d) > 1e9) Reader(j, where).fail("number out of range");
        return static_cast<float>(d);
    }
    // A list under `key` (empty when absent).
    const Json& list(const char* key) const {
        // Static because the function returns a reference: the empty list has to outlive the call.
        static const Json empty = Json::array();
        if (!has(key)) return empty;
        if (!j_[key].is_array()) Reader(j_[key], at(key)).fail("expected a list");
        return j_[key];
    }

private:
    const Json& j_;
    std::string where_;
};

std::string indexed(const std::string& list, size_t i) { return list + "[" + std::to_string(i) + "]"; }

// What a property name stands for. type and field are filled in for TweenProperty::Field alone,
// and arity is the count of numbers per key, with 0 meaning that the keys will decide it.
struct PropertyKind {
    TweenProperty property;
    std::string type, field;
    int arity;
};

// Tries the fixed names first, then splits at the first dot: "A.b.c" gives type "A" and field
// "b.c". A name with nothing before or after that dot is refused. Whether the type and field exist
// is not checked here; the Animator finds that out on the target object.
PropertyKind propertyKind(const std::string& name, const Reader& r) {
    if (name == "position") return {TweenProperty::Position, "", "", 2};
    if (name == "rotation") return {TweenProperty::Rotation, "", "", 1};
    if (name == "scale") return {TweenProperty::Scale, "", "", 2};
    if (name == "orthographicSize") return {TweenProperty::OrthographicSize, "", "", 1};
    if (name == "anchoredPosition") return {TweenProperty::Field, "RectTransform", "anchoredPosition", 2};
    const size_t dot = name.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        r.fail("unknown property \"" + name +
               "\" (position, rotation, scale, orthographicSize, anchoredPosition or TYPE.FIELD)");
    return {TweenProperty::Field, name.substr(0, dot), name.substr(dot + 1), 0};  // arity from the keys
}

TweenTrack readTween(const Json& j, const std::string& where) {
    Reader r(j, where);
    r.onlyKeys({"target", "property", "keys", "ease"});
    TweenTrack track;
    track.target = r.string("target", "");
    // The second Reader is there for its path, so that an unknown name is reported at "property"
    // and not at the tween as a whole.
    const PropertyKind kind = propertyKind(r.string("property"), Reader(j, r.at("property")));
    track.property = kind.property;
    track.type = kind.type;
    track.field = kind.field;
    track.arity = kind.arity;
    const std::string ease = r.string("ease", "linear");
    if (ease == "linear") track.ease = Ease::Linear;
    else if (ease == "smooth") track.ease = Ease::Smooth;
    else Reader(j, r.at("ease")).fail("unknown ease \"" + ease + "\" (linear or smooth)");
    // An absent "keys" reads as an empty list, so it ends in the same complaint as "keys": [].
    const Json& keys = r.list("keys");
    if (keys.empty()) r.fail("a tween needs at least one key");
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string kw = r.at(indexed("keys", i));
        Reader k(keys[i], kw);
        k.onlyKeys({"t", "value"});
        TweenKey key;
        key.t = k.number("t");
        if (key.t < 0) Reader(keys[i], k.at("t")).fail("a key's time cannot be negative");
        // Equal times pass, and two keys at the same moment make the value jump. The order itself
        // must hold, because sample searches forward and takes the last key as the end.
        if (!track.keys.empty() && key.t < track.keys.back().t)
            Reader(keys[i], k.at("t")).fail("keys must be in order of time");
        if (!k.has("value")) k.fail("\"value\" is missing");
        const Json& v = k.raw("value");
        const std::string vw = k.at("value");
        // "current" leaves key.value empty. That emptiness is the marker sample looks for when it
        // puts in the value the caller supplies.
        if (v.is_string()) {
            if (v.get<std::string>() != "current") Reader(v, vw).fail("expected a number, [x, y] or \"current\"");
        } else if (v.is_number()) {
            key.value.push_back(Reader::numberOf(v, vw));
        } else if (v.is_array() && v.size() == 2) {
            key.value = {Reader::numberOf(v[0], vw + "[0]"), Reader::numberOf(v[1], vw + "[1]")};
        } else {
            Reader(v, vw).fail("expected a number, [x, y] or \"current\"");
        }
        // For a TYPE.FIELD tween the first key with numbers sets the arity and later ones must
        // match it: after a key of 5, a key of [1, 2] is refused. "current" keys take no part in
        // this.
        if (!key.value.empty()) {
            if (track.arity == 0) track.arity = static_cast<int>(key.value.size());
            if (static_cast<int>(key.value.size()) != track.arity)
                Reader(v, vw).fail(track.arity == 1 ? "this property takes a number" : "this property takes [x, y]");
        }
        track.keys.push_back(std::move(key));
    }
    // Reached with arity 0 when all the keys of a TYPE.FIELD tween are "current", which gives no
    // hint of the value's shape. The fixed properties know their arity, so they may use "current"
    // throughout.
    if (track.arity == 0) r.fail("a TYPE.FIELD tween needs at least one key with a number or [x, y]");
    return track;
}

FrameTrack readFrames(const Json& j, const std::string& where,
                      const std::function<bool(const std::string&)>& assetExists) {
    Reader r(j, where);
    r.onlyKeys({"target", "fps", "sprites"});
    FrameTrack track;
    track.target = r.string("target", "");
    track.fps = r.number("fps", 10.0f);
    // Tests the float, so a tiny rate that narrows to 0 is refused as well. readController divides
    // by fps to get the track's length.
    if (!(track.fps > 0 && track.fps <= 1000)) Reader(j, r.at("fps")).fail("frames per second must be above 0 and at most 1000");
    const Json& sprites = r.list("sprites");
    if (sprites.empty()) r.fail("a frame track needs at least one sprite");
    for (size_t i = 0; i < sprites.size(); ++i) {
        const std::string sw = r.at(indexed("sprites", i));
        if (!sprites[i].is_string()) Reader(sprites[i], sw).fail("expected a sprite name");
        SpriteName sprite{sprites[i].get<std::string>()};
        // An empty name or one containing ".." is refused before assetExists is asked about it.
        if (sprite.empty() || sprite.name.find("..") != std::string::npos || !assetExists(sprite.path()))
            Reader(sprites[i], sw).fail("no sprite assets/" + sprite.path());
        track.sprites.push_back(std::move(sprite));
    }
    return track;
}

// Gives the state's place in c.states, or -1 if there is none. While the states are still being
// read it sees just the earlier ones, which is how readController finds a duplicate.
int stateIndex(const AnimationController& c, const std::string& name) {
    for (size_t i = 0; i < c.states.size(); ++i)
        if (c.states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Reads in the order of dependence: parameters and states first, then the initial state and the
// transitions, which look names up in them. So a transition may name any state, wherever it stands
// in the list.
AnimationController readController(const Json& data, const std::function<bool(const std::string&)>& assetExists) {
    Reader root(data, "");
    root.onlyKeys({"parameters", "initial", "states", "transitions"});
    AnimationController c;
    const Json& params = root.list("parameters");
    for (size_t i = 0; i < params.size(); ++i) {
        Reader p(params[i], indexed("parameters", i));
        p.onlyKeys({"name", "type", "default"});
        AnimParam param;
        param.name = p.string("name");
        const std::string type = p.string("type");
        if (type == "trigger") param.type = ParamType::Trigger;
        else if (type == "bool") param.type = ParamType::Bool;
        else Reader(params[i], p.at("type")).fail("unknown parameter type \"" + type + "\" (trigger or bool)");
        if (param.type == ParamType::Trigger && p.has("default")) p.fail("a trigger has no default");
        param.defaultValue = p.boolean("default", false);
        if (c.parameter(param.name)) p.fail("parameter \"" + param.name + "\" is declared twice");
        c.parameters.push_back(std::move(param));
    }
    const Json& states = root.list("states");
    if (states.empty()) root.fail("\"states\" needs at least one state");
    for (size_t i = 0; i < states.size(); ++i) {
        std::string where = indexed("states", i);
        Reader s(states[i], where);
        // onlyKeys makes this check too, but it waits until the name is known; reading the name
        // already needs an object.
        if (!states[i].is_object()) s.fail("expected a JSON object");
        AnimState state;
        state.name = s.string("name");
        where += " \"" + state.name + "\"";
        // A second Reader over the same JSON, so that complaints from here on also give the name,
        // as in states[0] "idle".
        Reader sn(states[i], where);
        sn.onlyKeys({"name", "loop", "length", "frames", "tweens"});
        // "any" is taken: as a transition's "from" it means whichever state is current.
        if (state.name.empty() || state.name == "any") sn.fail("a state needs a name other than \"any\"");
        if (stateIndex(c, state.name) >= 0) sn.fail("state \"" + state.name + "\" is declared twice");
        state.loop = sn.boolean("loop", false);
        const Json& frames = sn.list("frames");
        for (size_t f = 0; f < frames.size(); ++f)
            state.frames.push_back(readFrames(frames[f], sn.at(indexed("frames", f)), assetExists));
        const Json& tweens = sn.list("tweens");
        for (size_t t = 0; t < tweens.size(); ++t) state.tweens.push_back(readTween(tweens[t], sn.at(indexed("tweens", t))));
        // The default length is that of the longest track. Six sprites at 12 frames per second
        // last 0.5 s; with a tween whose last key is at 0.8, the state lasts 0.8 s. An explicit
        // "length" replaces this, shorter or longer, and a state without tracks gets 0.
        float length = 0;
        for (auto& f : state.frames) length = std::max(length, static_cast<float>(f.sprites.size()) / f.fps);
        for (auto& t : state.tweens) length = std::max(length, t.keys.back().t);
        state.length = sn.number("length", length);
        if (state.length < 0) Reader(states[i], sn.at("length")).fail("a length cannot be negative");
        c.states.push_back(std::move(state));
    }
    if (root.has("initial")) {
        c.initial = stateIndex(c, root.string("initial"));
        if (c.initial < 0) Reader(data["initial"], "initial").fail("no state \"" + root.string("initial") + "\"");
    }
    const Json& transitions = root.list("transitions");
    for (size_t i = 0; i < transitions.size(); ++i) {
        const std::string where = indexed("transitions", i);
        Reader t(transitions[i], where);
        t.onlyKeys({"from", "to", "trigger", "bool", "value", "atEnd"});
        AnimTransition tr;
        const std::string from = t.string("from"), to = t.string("to");
        // -1 means "any" here but is also stateIndex's answer for an unknown name, so the next
        // line tests the text as well.
        tr.from = from == "any" ? -1 : stateIndex(c, from);
        if (from != "any" && tr.from < 0) t.fail("no state \"" + from + "\" to leave");
        tr.to = stateIndex(c, to);
        if (tr.to < 0) t.fail("no state \"" + to + "\" to enter");
        tr.trigger = t.string("trigger", "");
        if (!tr.trigger.empty()) {
            const AnimParam* p = c.parameter(tr.trigger);
            if (!p || p->type != ParamType::Trigger) t.fail("\"" + tr.trigger + "\" is not a declared trigger");
        }
        tr.boolName = t.string("bool", "");
        if (!tr.boolName.empty()) {
            const AnimParam* p = c.parameter(tr.boolName);
            if (!p || p->type != ParamType::Bool) t.fail("\"" + tr.boolName + "\" is not a declared bool");
        } else if (t.has("value")) {
            t.fail("\"value\" belongs with \"bool\"");
        }
        // Defaults to true, so a transition with just "bool": "run" waits for run to be true.
        tr.boolValue = t.boolean("value", true);
        tr.atEnd = t.boolean("atEnd", false);
        // Without a condition the transition would be taken the first time its state is looked at,
        // and the state could never play through.
        if (tr.trigger.empty() && tr.boolName.empty() && !tr.atEnd)
            t.fail("a transition needs a condition: \"trigger\", \"bool\" or \"atEnd\"");
        c.transitions.push_back(std::move(tr));
    }
    return c;
}

}  // namespace

// The pointer refers into parameters, so it holds while that vector is alive and unchanged. Null
// means no such name; readController uses that to detect duplicates and undeclared conditions.
const AnimParam* AnimationController::parameter(const std::string& n) const {
    for (auto& p : parameters)
        if (p.name == n) return &p;
    return nullptr;
}

std::vector<float> TweenTrack::sample(float t, const std::vector<float>& current) const {
    std::vector<float> out;
    sample(t, current, out);
    return out;
}

// Before the first key and after the last, the value holds still. Needs at least one key, which
// readTween ensures. out can come back empty, when a "current" key is used and current is empty,
// so the caller has to check its size.
void TweenTrack::sample(float t, const std::vector<float>& current, std::vector<float>& out) const {
    auto value = [&](const TweenKey& k) -> const std::vector<float>& { return k.value.empty() ? current : k.value; };
    if (t <= keys.front().t) {
        out = value(keys.front());
        return;
    }
    if (t >= keys.back().t) {
        out = value(keys.back());
        return;
    }
    // t now lies strictly between the first and last times, so the search stops inside the list,
    // at the first key not earlier than t. With keys at 0, 1, 1 and 2, t = 1 still ends on the
    // first of the pair, and anything later starts from the second.
    size_t i = 1;
    while (keys[i].t < t) ++i;
    const TweenKey& a = keys[i - 1];
    const TweenKey& b = keys[i];
    // Between keys at 1 and 3, t = 1.5 gives u = 0.25; smooth bends that to 0.0625 * 2.5 =
    // 0.15625. From 0 to 10 the results are 2.5 and 1.5625.
    float u = b.t > a.t ? (t - a.t) / (b.t - a.t) : 1.0f;
    if (ease == Ease::Smooth) u = u * u * (3 - 2 * u);
    const auto& va = value(a);
    const auto& vb = value(b);
    // The shorter side decides, so a "current" value that could not be read yields an empty result
    // instead of a read past its end.
    out.resize(std::min(va.size(), vb.size()));
    for (size_t n = 0; n < out.size(); ++n) out[n] = va[n] + (vb[n] - va[n]) * u;
}

// With 4 sprites at 10 frames per second, t = 0.95 is frame 9: looping shows sprite 9 mod 4 = 1,
// otherwise it stays on the last, 3. Times below 0 count as 0. There must be at least one sprite.
size_t FrameTrack::frameAt(float t, bool loop) const {
    // In doubles, and reduced before the cast: a long-running state times a high rate must not overflow.
    const auto n = static_cast<double>(sprites.size());
    const double frames = std::floor(std::max(0.0, static_cast<double>(t)) * static_cast<double>(fps));
    if (!std::isfinite(frames)) return loop ? 0 : sprites.size() - 1;
    return static_cast<size_t>(loop ? std::fmod(frames, n) : std::min(frames, n - 1));
}

AnimationParse parseAnimation(const nlohmann::json& data, const std::string& name,
                              const std::function<bool(const std::string&)>& assetExists) {
    const std::string file = "assets/" + AnimationName{name}.path();
    try {
        auto c = std::make_shared<AnimationController>(readController(data, assetExists));
        c->name = name;
        return {std::move(c), {}};
    } catch (const BadData& e) {
        const std::string what = e.what();
        // A complaint about the root has an empty path and so already begins with ": "; others,
        // such as "states[0]: ...", still need the separator.
        return {nullptr, file + (what.starts_with(": ") ? what : ": " + what)};
    } catch (const nlohmann::json::exception& e) {
        return {nullptr, file + ": " + e.what()};
    }
}

// Failures are stored like successes, so a name is read from disk once per library and a bad file
// keeps giving the same error. Later changes to the file are not picked up.
const AnimationParse& AnimationLibrary::get(const AnimationName& name) {
    if (auto it = loaded_.find(name.name); it != loaded_.end()) return it->second;
    AnimationParse parse;
    const std::string file = "assets/" + name.path();
    // An empty name or one with ".." never reaches the asset source; it is reported just like a
    // file that does not exist.
    const bool plain = !name.empty() && name.name.find("..") == std::string::npos;
    const FileText read = plain ? runtime_.assets().read(name.path()) : FileText{};
    Json data;
    if (!plain || (!read.text && read.errorNumber == ENOENT)) {
        parse.error = file + ": no such animation file";
    } else if (!read.text) {
        parse.error = file + ": cannot be read (" + read.error + ")";
    } else if (auto problem = parseJsonText(*read.text, data)) {
        parse.error = file + ": " + *problem;
    } else {
        parse = parseAnimation(data, name.name, [this](const std::string& a) { return runtime_.assets().exists(a); });
    }
    return loaded_.emplace(name.name, std::move(parse)).first->second;
}

AnimationLibrary& animationLibrary(GameContext& runtime) {
    struct Holder {
        std::unique_ptr<AnimationLibrary> library;
    };
    // The shared slot is requested without arguments, while the library needs a Runtime, so the
    // holder starts empty and the first call fills it. Later calls with the same context get the
    // same library and its cache.
    auto& holder = runtime.shared<Holder>();
    if (!holder.library) holder.library = std::make_unique<AnimationLibrary>(Runtime::of(runtime));
    return *holder.library;
}

}  // namespace cr
