// The sprite files: each must stay within what the SVG loader draws correctly, and the manifest in
// assets/sprites/README.md must list exactly the files that exist.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Both the directory walk and the manifest lookup start here, and sprite names are compared as
// paths relative to this folder.
const fs::path kSprites = fs::path(CRATERRUN_ASSET_DIR) / "sprites";

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as "", which
// viewBoxFromOrigin then refuses for having no root and which leaves manifestNames with an empty
// set.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string withoutComments(const std::string& text) {
    // [\s\S] also matches line breaks, which "." does not, and the lazy *? stops at the first
    // "-->", so markup between two comments survives.
    static const std::regex comment(R"x(<!--[\s\S]*?-->)x");
    return std::regex_replace(text, comment, "");
}

// The value of attribute `name` in `tag`, or "" when it is missing.
std::string attribute(const std::string& tag, const std::string& name) {
    // The leading \s keeps "width" from matching inside "stroke-width". The name goes into the
    // pattern unescaped, so it must hold no regex metacharacters, and only double-quoted values
    // are found.
    const std::regex re("\\s" + name + "\\s*=\\s*\"([^\"]*)\"");
    std::smatch m;
    return std::regex_search(tag, m, re) ? m[1].str() : "";
}

// Looking only at the opening tag keeps a width or height on some inner element from being taken
// for the root's.
std::string rootTag(const std::string& svg) {
    static const std::regex root(R"x(<svg\b[^>]*>)x");
    std::smatch m;
    return std::regex_search(svg, m, root) ? m[0].str() : "";
}

// Each rule returns "" when the file passes, or what is wrong with it.
using Rule = std::function<std::string(const std::string& svg)>;

std::string viewBoxFromOrigin(const std::string& svg) {
    const std::string root = rootTag(svg);
    if (root.empty()) return "no <svg> root";
    std::istringstream box(attribute(root, "viewBox"));
    double x = -1, y = -1, w = 0, h = 0;
    // Extraction needs numbers separated by whitespace, so a missing attribute and a
    // comma-separated list both end here.
    if (!(box >> x >> y >> w >> h)) return "viewBox missing or malformed";
    if (x != 0 || y != 0) return "viewBox does not start at 0 0";
    if (w <= 0 || h <= 0) return "viewBox has no area";
    // std::stod stops at the first character that is not part of the number and stores how many it
    // consumed. For "10px" that is 2 of 4 characters, so the unit is refused.
    std::size_t used = 0;
    // An absent attribute arrives as "", on which std::stod throws, so the catch below is the path
    // for missing sizes.
    try {
        const std::string ws = attribute(root, "width"), hs = attribute(root, "height");
        const double width = std::stod(ws, &used);
        if (used != ws.size()) return "width is not a plain number";
        const double height = std::stod(hs, &used);
        if (used != hs.size()) return "height is not a plain number";
        if (width != w || height != h) return "width/height differ from the viewBox size";
    } catch (const std::exception&) {
        return "width or height missing";
    }
    return "";
}

// SVG's default for gradientUnits is objectBoundingBox, so a gradient without the attribute is
// refused just like one that names another value. The first offender ends the search.
std::string gradientsInUserSpace(const std::string& svg) {
    static const std::regex gradient(R"x(<(linear|radial)Gradient\b[^>]*>)x");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), gradient); it != std::sregex_iterator(); ++it)
        if (attribute(it->str(), "gradientUnits") != "userSpaceOnUse") return "gradient without userSpaceOnUse: " + it->str();
    return "";
}

std::string onlyDrawnElements(const std::string& svg) {
    // The style element is banned but a style attribute is not. The href part has no leading \s,
    // so it catches xlink:href as well.
    static const std::regex banned(R"x(<(text|filter|mask|clipPath|image|use|style|pattern|foreignObject)\b|\sclass\s*=|href\s*=)x");
    std::smatch m;
    return std::regex_search(svg, m, banned) ? "uses " + m[0].str() : "";
}

std::string referencesResolve(const std::string& svg) {
    static const std::regex id(R"x(\sid\s*=\s*"([^"]+)")x"), ref(R"x(url\(#([^)]+)\))x");
    std::set<std::string> ids;
    // All ids are gathered before any reference is checked, so a shape may refer to a gradient
    // defined further down.
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), id); it != std::sregex_iterator(); ++it) ids.insert((*it)[1]);
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), ref); it != std::sregex_iterator(); ++it)
        if (!ids.count((*it)[1])) return "url(#" + (*it)[1].str() + ") has no target";
    return "";
}

struct RuleCase {
    const char* name;
    Rule rule;
    std::vector<const char*> brokenExamples;  // files the rule must refuse, so that it is known to bite
};

// Backticked .svg names in the first cell of the manifest's table rows.
std::set<std::string> manifestNames() {
    std::set<std::string> names;
    std::istringstream lines(readFile(kSprites / "README.md"));
    static const std::regex name(R"x(`([^`]+\.svg)`)x");
    for (std::string line; std::getline(lines, line);) {
        // Skips prose and separator rows such as "|---|". A header row gets through but adds
        // nothing unless it holds a backticked .svg name.
        if (line.rfind("| ", 0) != 0) continue;
        // Searching from index 1 steps over the opening bar. From "| `a.svg` | like `b.svg` |"
        // only a.svg is taken.
        const std::string firstCell = line.substr(0, line.find('|', 1));
        for (auto it = std::sregex_iterator(firstCell.begin(), firstCell.end(), name); it != std::sregex_iterator(); ++it)
            names.insert((*it)[1]);
    }
    return names;
}

TEST(SpriteFiles, EverySpriteFollowsTheLoaderRulesAndIsInTheManifest) {
    const std::string good = R"x(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)x";
    const std::vector<RuleCase> rules = {
        {"viewBox from 0 0 with matching size", viewBoxFromOrigin,
         {R"x(<svg width="20" height="10" viewBox="0 0 10 10"></svg>)x",
          R"x(<svg width="10" height="10" viewBox="-5 0 10 10"></svg>)x",
          R"x(<svg width="10" height="10"></svg>)x",
          R"x(<svg width="10px" height="10" viewBox="0 0 10 10"></svg>)x"}},
        {"gradients in user space", gradientsInUserSpace,
         {R"x(<svg><linearGradient id="g" x1="0" x2="1"><stop offset="0"/></linearGradient></svg>)x",
          R"x(<svg><radialGradient id="g" gradientUnits="objectBoundingBox"/></svg>)x"}},
        {"only drawn elements", onlyDrawnElements,
         {R"x(<svg><text x="1" y="1">A</text></svg>)x", R"x(<svg><clipPath id="c"/></svg>)x",
          R"x(<svg><rect class="a" width="1" height="1"/></svg>)x", R"x(<svg><filter id="f"/></svg>)x",
          R"x(<svg><mask id="m"/></svg>)x", R"x(<svg><image href="a.png"/></svg>)x"}},
        {"references resolve", referencesResolve, {R"x(<svg><rect fill="url(#missing)"/></svg>)x"}},
    };
    for (const auto& c : rules) {
        // The rules are tried on known bad and good text before the real files, so a pattern that
        // matches nothing cannot pass unnoticed.
        for (const char* broken : c.brokenExamples) EXPECT_NE(c.rule(broken), "") << c.name << " accepts " << broken;
        EXPECT_EQ(c.rule(good + "</svg>"), "") << c.name << " refuses a plain file";
    }

    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(kSprites)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".svg") continue;
        // generic_string gives forward slashes on every platform, so a sprite in a subfolder must
        // be listed as "folder/name.svg".
        const std::string rel = entry.path().lexically_relative(kSprites).generic_string();
        files.insert(rel);
        const std::string svg = withoutComments(readFile(entry.path()));
        for (const auto& c : rules) {
            const std::string problem = c.rule(svg);
            EXPECT_EQ(problem, "") << rel << " breaks '" << c.name << "': " << problem;
        }
    }
    // With no sprites found, the per-file checks above would pass without testing anything.
    ASSERT_FALSE(files.empty()) << "no sprites found under " << kSprites;

    const std::set<std::string> listed = manifestNames();
    // Comparing in both directions catches a new sprite nobody listed and an entry left behind
    // after a deletion or rename.
    for (const auto& f : files) EXPECT_TRUE(listed.count(f)) << f << " is not in the manifest";
    for (const auto& n : listed) EXPECT_TRUE(files.count(n)) << "the manifest lists " << n << ", which does not exist";
}

}  // namespace
