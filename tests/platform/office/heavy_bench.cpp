// Opening the heavy shapes of page-number fields and long words as the editor does: the image
// loaded into a unit with a view, its pages counted and its first page drawn (as print, preview
// and export begin), beside the floor: the same result from a document that needs no extra work
// (the numbers typed instead of fields, ordinary words instead of one long one). Times are
// medians; *_rss_MiB is the process's peak resident memory during a run.
#include "bench_measure.h"
#include "heavy_shapes.h"
#include "helpers.h"
#include "office/renderer.h"

#include <QTextBlock>
#include <benchmark/benchmark.h>
#include <functional>

using namespace yz::office;
using namespace yz::office::test;

namespace {

struct Shape {
    const char* name;
    std::function<QByteArray()> ours, floor;
};

// The numbers the fields of `fieldsImage` show on paper, typed as text.
QByteArray typedNumbers(int fields, int chars)
{
    OfficeUnit u(false);
    u.loadDocumentBytes(pageFieldsImage(fields, chars));
    const PageRenderer r(u.parts());
    QList<int> numbers;
    for (QTextBlock b = r.layoutDocument()->begin(); b.isValid(); b = b.next())
        numbers << r.pageOfPosition(b.position() + b.length() - 2) + 1;
    return pageFieldsImage(fields, chars, numbers);
}

const Shape kShapes[] = {
    {"fields_300_over_292_pages", [] { return pageFieldsImage(300, 3300); }, [] { return typedNumbers(300, 3300); }},
    {"fields_400_x_1000_chars", [] { return pageFieldsImage(400, 1000); }, [] { return typedNumbers(400, 1000); }},
    {"one_word_of_1M_letters", [] { return oneWordImage(1000000); }, [] { return oneWordImage(1000000, false, true); }},
    {"one_word_of_8M_letters", [] { return oneWordImage(8000000); }, [] { return oneWordImage(8000000, false, true); }},
    {"one_cell_of_letters_at_the_budget", [] { return oneWordImage(lettersInOneCellAtTheBudget(), true); },
        [] { return oneWordImage(lettersInOneCellAtTheBudget(), true, true); }},
};

// 新建 (the document before goes), then load into the editor's unit, page count, first page.
void open(OfficeUnit& editor, const QByteArray& image)
{
    editor.newDocument();
    if (!editor.loadDocumentBytes(image))
        qFatal("a heavy shape was refused");
    benchmark::DoNotOptimize(editor.pageCount());
    benchmark::DoNotOptimize(PageRenderer(editor.parts()).renderPage(0).constBits());
}

void BM_HeavyOpen(benchmark::State& s)
{
    const Shape& shape = kShapes[s.range(0)];
    s.SetLabel(shape.name);
    const QByteArray ours = shape.ours(), floor = shape.floor();
    OfficeUnit editor(true);
    const Totals t = inTurns(
        s, [&] { open(editor, ours); }, [&] { open(editor, floor); });
    t.report(s, "floor");
    s.counters["image_MiB"] = double(ours.size()) / (1024.0 * 1024.0);
    editor.loadDocumentBytes(ours);
    s.counters["pages"] = editor.pageCount();
}
BENCHMARK(BM_HeavyOpen)
    ->DenseRange(0, int(std::size(kShapes)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// One letter past the budget in the one-cell table: refused as damaged, its bytes kept; beside
// it the accepted one at the budget.
void BM_HeavyRefused(benchmark::State& s)
{
    const QByteArray past = oneWordImage(lettersInOneCellAtTheBudget() + 1, true);
    const QByteArray at = oneWordImage(lettersInOneCellAtTheBudget(), true);
    OfficeUnit editor(true);
    bool refused = true;
    const Totals t = inTurns(
        s,
        [&] {
            refused =
                refused && !editor.loadDocumentBytes(past) && editor.documentBytes() == past && editor.pageCount() == 1;
        },
        [&] { open(editor, at); });
    if (!refused)
        s.SkipWithError("one letter past the budget was accepted");
    t.report(s, "accepted");
}
BENCHMARK(BM_HeavyRefused)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace
