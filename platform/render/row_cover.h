#pragma once
// Rows of the screen that something drawn later covers across the whole view with opaque pixels (a
// backdrop's solid block). What lies under them is never seen, so it is not drawn: a sky under two
// mountain ranges is copied only where it shows.
#include <algorithm>
#include <vector>

namespace cr {

class RowCover {
public:
    // Marks rows [y0, y1) covered.
    void add(int y0, int y1) {
        if (y1 <= y0) return;
        spans_.push_back({y0, y1});
        std::sort(spans_.begin(), spans_.end(), [](const Span& a, const Span& b) { return a.y0 < b.y0; });
        std::vector<Span> merged;
        for (const Span& s : spans_) {
            if (!merged.empty() && s.y0 <= merged.back().y1) merged.back().y1 = std::max(merged.back().y1, s.y1);
            else merged.push_back(s);
        }
        spans_ = std::move(merged);
    }
    // True when every row of [y0, y1) is covered.
    bool covers(int y0, int y1) const {
        for (const Span& s : spans_)
            if (s.y0 <= y0 && y1 <= s.y1) return true;
        return y1 <= y0;
    }
    // Calls `draw(a, b)` for each run of rows of [y0, y1) that is not covered, top to bottom.
    template <class Draw>
    void eachUncovered(int y0, int y1, Draw&& draw) const {
        int at = y0;
        for (const Span& s : spans_) {
            if (s.y1 <= at) continue;
            if (s.y0 >= y1) break;
            if (s.y0 > at) draw(at, s.y0);
            at = std::max(at, s.y1);
            if (at >= y1) return;
        }
        if (at < y1) draw(at, y1);
    }
    bool empty() const { return spans_.empty(); }

private:
    struct Span {
        int y0, y1;
    };
    std::vector<Span> spans_;  // sorted, apart
};

}  // namespace cr
