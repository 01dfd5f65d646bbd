// Fields as the registry reads and writes them without the JSON library in the describing file: lists,
// fixed-size arrays, component references (also inside lists and pointing forward), accessor properties and
// operation arguments, read from scene files and written back for reports and the runner.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/physics_scene.h"

namespace crtest {
namespace {

// Checks how the registry turns scene JSON into typed members and back, using a probe component
// that holds one member for each form under test. The fixture registers the probe, then scenes are
// loaded through the runtime, and the tests compare the members themselves with the JSON that the
// registered getters return. Broken values must fail the load with a message in the log, and
// operations are called through the type info with JSON arguments. Registration has to come before
// a load, since scenes name the component by its registered type.
class FormProbe : public cr::Component {
public:
    std::vector<int> counts;
    std::array<float, 3> weights{};
    std::vector<cr::Vec2> path;
    cr::Ref<FormProbe> partner;
    std::vector<cr::Ref<FormProbe>> partners;
    cr::Ref<FormProbe> maybe;
    int halves = 0;  // reached through the property "twice", which reads and writes it doubled
    bool flag = false;
    float scale = 1;

    void AddCount(int n) { counts.push_back(n); }
    void SetFlag(bool on) { flag = on; }
    void Scale(float by) { scale *= by; }
};

class FieldForms : public PhysicsTest {
protected:
    void SetUp() override {
        // The base set-up goes first because the registration below already uses the runtime.
        PhysicsTest::SetUp();
        runtime->registry()
            .add<FormProbe>("FormProbe")
            .field("counts", &FormProbe::counts)
            .field("weights", &FormProbe::weights)
            .field("path", &FormProbe::path)
            .field("partner", &FormProbe::partner)
            .field("partners", &FormProbe::partners)
            .field("maybe", &FormProbe::maybe)
            .property<int>(
                "twice", [](const FormProbe& p) { return p.halves * 2; }, [](FormProbe& p, int v) { p.halves = v / 2; })
            .op("AddCount", &FormProbe::AddCount)
            .op("SetFlag", &FormProbe::SetFlag)
            .op("Scale", &FormProbe::Scale);
    }
    void loadFixture() {
        std::ifstream in(std::filesystem::path(CRATERRUN_TEST_DATA) / "field_forms" / "forms.json");
        load(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    FormProbe& probe(const std::string& path) { return comp<FormProbe>(path); }
    // Goes through the registered getter instead of the member, so it sees what a report would
    // see: for "twice" it returns 4 while the member holds 2.
    nlohmann::json read(const std::string& path, const char* field) {
        FormProbe& p = probe(path);
        return p.typeInfo()->field(field)->get(p);
    }
};

TEST_F(FieldForms, ScenesSetEveryKindAndReportsWriteItBack) {
    loadFixture();
    FormProbe& a = probe("/A");
    FormProbe& b = probe("/B");
    FormProbe& c = probe("/B/C");
    EXPECT_EQ(a.counts, (std::vector<int>{1, -2, 3}));
    EXPECT_EQ(a.weights, (std::array<float, 3>{0.5f, 1, 2.25f}));
    EXPECT_EQ(a.path, (std::vector<cr::Vec2>{{0, 1}, {2.5f, -3}}));
    EXPECT_EQ(a.partner.get(), &b);  // relative, and pointing forward to an object built later
    // Stops the test on a wrong size, since the next lines index up to element 2.
    ASSERT_EQ(a.partners.size(), 3u);
    EXPECT_EQ(a.partners[0].get(), &b);
    EXPECT_EQ(a.partners[1].get(), &a);
    EXPECT_EQ(a.partners[2].get(), &c);
    // The property's setter halves the value from the scene; the getter doubles it again, which
    // gives the "4" in the table below.
    EXPECT_EQ(a.halves, 2);
    EXPECT_EQ(b.partner.get(), &a);
    EXPECT_TRUE(b.counts.empty());
    EXPECT_EQ(c.partner.get(), nullptr);

    const struct {
        const char* object;
        const char* field;
        // Compared as exact text, so number types count too: a float 1 must come out as 1.0, while
        // an int stays 1.
        const char* written;
    } cases[] = {
        {"/A", "counts", "[1,-2,3]"},
        {"/A", "weights", "[0.5,1.0,2.25]"},
        {"/A", "path", "[[0.0,1.0],[2.5,-3.0]]"},
        {"/A", "partner", "\"/B\""},
        {"/A", "maybe", "null"},
        {"/A", "twice", "4"},
        {"/B", "counts", "[]"},
        {"/B", "partner", "\"/A\""},
        {"/B/C", "weights", "[0.0,0.0,0.0]"},
        {"/B/C", "partners", "[]"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.object) + " " + k.field);
        EXPECT_EQ(read(k.object, k.field).dump(), k.written);
    }
}

TEST_F(FieldForms, ABrokenValueIsRefusedNamingTheFieldAndWhatWasExpected) {
    // Each first string is a JSON member pasted into the probe's entry; the second is a part of
    // the log line that the failed load must leave.
    const std::pair<const char*, const char*> cases[] = {
        {R"("counts": 5)", "FormProbe.counts: expected a list"},
        {R"("counts": [1, 2.5])", "FormProbe.counts: expected a whole number"},
        {R"("counts": [1, "two"])", "FormProbe.counts: expected a whole number"},
        {R"("weights": [1, 2])", "FormProbe.weights: expected a list of 3"},
        {R"("weights": [1, 2, 3, 4])", "FormProbe.weights: expected a list of 3"},
        {R"("weights": {"x": 1})", "FormProbe.weights: expected a list of 3"},
        {R"("path": [[0, 1], [2]])", "FormProbe.path: expected [x, y]"},
        {R"("partner": 7)", "FormProbe.partner: expected an object path"},
        {R"("partner": "/Plain")", "the object has no FormProbe"},
        {R"("partner": "/Nobody")", "no object at path '/Nobody'"},
        {R"("partners": ["/Thing", "/Plain"])", "the object has no FormProbe"},
        {R"("partners": "/Thing")", "FormProbe.partners: expected a list"},
        {R"("twice": "many")", "FormProbe.twice: expected a whole number"},
    };
    // "/Plain" has no components, so a reference to it finds an object but no probe, whereas
    // "/Nobody" finds no object. In the "partners" list "/Thing" is a valid target, so it is the
    // second element that makes the load fail.
    for (auto [entry, message] : cases) {
        SCOPED_TRACE(entry);
        const bool ok = tryLoad(std::string(R"({"objects": [{"name": "Plain"}, {"name": "Thing", "components": [)") +
                                R"({"type": "FormProbe", )" + entry + "}]}]}");
        EXPECT_FALSE(ok);
        EXPECT_NE(lastLog().find(message), std::string::npos) << lastLog();
        EXPECT_NE(lastLog().find("object '/Thing'"), std::string::npos) << lastLog();
    }
}

TEST_F(FieldForms, OperationsGetTheirArgumentOfEachKind) {
    loadFixture();
    FormProbe& a = probe("/A");
    const cr::TypeInfo& type = *a.typeInfo();
    const struct {
        const char* op;
        nlohmann::json argument;
        cr::ArgKind kind;
    } cases[] = {
        {"AddCount", 7, cr::ArgKind::Int},
        {"SetFlag", true, cr::ArgKind::Bool},
        {"Scale", 2.5, cr::ArgKind::Float},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.op);
        const cr::OpInfo* op = type.op(k.op);
        // Fatal, because the pointer is dereferenced right after.
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->arg, k.kind);
        op->call(a, k.argument);
    }
    // The scene already gave this list three numbers, so the operation's 7 is looked for at the
    // end. The flag and the scale are not registered as fields, so they start from the defaults
    // and only the operations change them: 1 * 2.5 is 2.5.
    EXPECT_EQ(a.counts.back(), 7);
    EXPECT_TRUE(a.flag);
    EXPECT_FLOAT_EQ(a.scale, 2.5f);
}

// A reference read from a scene is written back from where its target is now, and reads null once the
// target is gone: the report never names a destroyed object.
TEST_F(FieldForms, AReferenceIsWrittenAsItsTargetsPathAndNullOnceItIsGone) {
    loadFixture();
    EXPECT_EQ(read("/A", "partners").dump(), R"(["/B","/A","/B/C"])");
    scene().destroy(obj("/B"));
    // The references are read after a frame has run, so the test makes no promise about what they
    // give between the destroy and that frame.
    runFrames(*runtime, 1);
    EXPECT_EQ(read("/A", "partner").dump(), "null");
    // "/B/C" goes with its parent, so two entries turn null. They keep their places: the list
    // stays three long and "/A" is still second.
    EXPECT_EQ(read("/A", "partners").dump(), R"([null,"/A",null])");
}

}  // namespace
}  // namespace crtest
