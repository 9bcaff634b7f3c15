// The UI walk the renderer and every pointer event pay for: a HUD-sized tree of panels, rows,
// buttons and labels.
#include "engine/ui/Ui.h"

#include "engine/GameObject.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace engine;

// `rows` buttons with a label each, five to a panel, panels in a 6x3 grid and stacked over
// one another beyond that (as popups are). Returns the path of a row on the top panel.
std::string BuildHud(int rows) {
    GameObject* canvas = Ui::CreateCanvas("Canvas");
    const int panels = (rows + 4) / 5;
    for (int p = 0; p < panels; ++p) {
        GameObject* panel = Ui::CreateElement("Panel" + std::to_string(p), canvas->transform(),
                                              {float(p % 6) * 310 - 775, float(p / 6 % 3) * 300 - 300}, {280, 280});
        panel->AddComponent<Image>();
        auto* list = panel->AddComponent<VerticalLayoutGroup>();
        list->SetSpacing(4);
        list->SetPadding({10, 10, 7, 7});
        for (int r = 0; r < 5 && p * 5 + r < rows; ++r) {
            Button* b = Ui::CreateButton("Row" + std::to_string(r), panel->transform(), {}, {260, 50});
            auto* label = Ui::Create<Text>("Label", b->transform(), {}, {240, 40});
            label->SetText("<b>Item</b> $12.50");
            label->SetRaycastTarget(false);
        }
    }
    return "Canvas/Panel" + std::to_string(panels - 1) + "/Row0";
}

void BM_UiCollectDrawList(benchmark::State& state) {
    Engine e;
    BuildHud(int(state.range(0)));
    std::size_t items = 0;
    for (auto _ : state) {
        auto list = UiTree::CollectDrawList();
        items = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["graphics"] = double(items);
    state.SetItemsProcessed(state.iterations() * std::int64_t(items));
}
BENCHMARK(BM_UiCollectDrawList)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_UiRaycast(benchmark::State& state) {
    Engine e;
    BuildHud(int(state.range(0)));
    EventSystem& es = EventSystem::current();
    int hits = 0;
    for (auto _ : state) hits += es.Raycast({400, 700}).isValid() ? 1 : 0;
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_UiRaycast)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A tap: down, up and the click, each hit-testing the whole tree.
void BM_UiTap(benchmark::State& state) {
    Engine e;
    const std::string path = BuildHud(int(state.range(0)));
    int clicks = 0;
    UiTest::FindAny(path)->GetComponent<Button>()->onClick().AddListener([&] { ++clicks; });
    auto point = UiTest::ScreenPointOf(path);
    EventSystem& es = EventSystem::current();
    for (auto _ : state) {
        es.PointerDown(0, *point);
        es.PointerUp(0, *point);
    }
    if (clicks != int(state.iterations())) state.SkipWithError("the tap missed");
}
BENCHMARK(BM_UiTap)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_UiRichTextParseAndLayout(benchmark::State& state) {
    const std::string text =
        "Read the <link=\"https://example.org/privacy\">privacy policy</link> and the <b>terms</b>. "
        "<color=#FFCC00>Gold</color> members get <size=30>2x</size> rewards every day.";
    for (auto _ : state) {
        RichText t = ParseRichText(text, TextStyle{});
        TextLayout l = LayoutText(t, Rect(0, 0, 400, 200), TextAnchor::MiddleCenter, true, 14.0f);
        benchmark::DoNotOptimize(l.glyphs.data());
    }
}
BENCHMARK(BM_UiRichTextParseAndLayout)->Unit(benchmark::kMicrosecond);

} // namespace
