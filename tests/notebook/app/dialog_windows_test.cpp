// The notebook's dialog windows and the office component's, driven by the keyboard: Enter is
// the confirming button, Escape the cancel one; a unit that takes Enter itself (the band's
// editor) keeps it, and a button with the focus answers Enter as itself. The component's
// dialogs open in the middle of the main window, wherever it is.
#include "docs_fixture.h"

#include "officehost.h"
#include "recyclebin.h"

#include "office/forms.h"
#include "office/text_document.h"

#include <QTextTable>
#include <functional>

using namespace yz;
using namespace yz::notebook;
using namespace yz::notebook::testing;

namespace {

const QString kMain = QString::fromUtf8(kMainWindow);

int tablesIn(office::OfficeUnit* u)
{
    int n = 0;
    for (QTextFrame* f : u->body()->rootFrame()->childFrames())
        n += qobject_cast<QTextTable*>(f) ? 1 : 0;
    return n;
}

// One dialog of the component, opened from its menu: what the user fills in before the key
// (the unit the key then goes to), and what the confirming button leaves in the document.
struct ComponentDialog {
    const char* label;
    const char* menu;
    const char* window;
    std::function<QString(Win&)> fillIn;
    std::function<bool(office::OfficeUnit*)> confirmed;
};

void PrintTo(const ComponentDialog& c, std::ostream* os)
{
    *os << c.label;
}

// Types into a box after taking out what it held.
std::function<QString(Win&)> retype(const char* box, const char* text, const char* radio = nullptr)
{
    return [=](Win& w) {
        if (radio)
            w.unit(QString::fromUtf8(radio)).click();
        const QString name = QString::fromUtf8(box);
        const QString old = w->findUnit(name)->text();
        w.unit(name).type(QString(old.size(), QLatin1Char('\b')) + QString::fromUtf8(text));
        return name;
    };
}

const ComponentDialog kComponentDialogs[] = {
    {"insert_table", "表格/定义表格", "OfficeTableDialog", retype("行数框", "3"),
        [](office::OfficeUnit* u) {
            QTextCursor c(u->body());
            while (!c.currentTable() && c.movePosition(QTextCursor::NextCharacter)) { }
            return c.currentTable() && c.currentTable()->rows() == 3;
        }},
    {"watermark", "编辑/设置水印", "OfficeWatermarkDialog", retype("文字框", "mark", "文字水印"),
        [](office::OfficeUnit* u) { return u->watermark().text == QStringLiteral("mark"); }},
    {"page_setup", "文件/页面设置", "OfficePageSetupDialog", retype("上边距框", "30"),
        [](office::OfficeUnit* u) { return u->pageSetup().marginTop == 3000; }},
    {"symbol", "编辑/特殊符号", "OfficeSymbolDialog",
        [](Win& w) {
            w.unit(QStringLiteral("符号列表")).select(2);
            return QStringLiteral("符号列表");
        },
        [](office::OfficeUnit* u) { return u->body()->toPlainText() == office::officeSymbols().value(2); }},
};

class ComponentDialogKeys : public ::testing::TestWithParam<ComponentDialog> { };

TEST_P(ComponentDialogKeys, EnterConfirmsAndEscapeCancels)
{
    const ComponentDialog& c = GetParam();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Enter" : "Escape");
        StoreFolder folder;
        Harness h(folder.path());
        prepareRun(h);
        h.onWindow(QString::fromUtf8(c.window), [&](Win& w) {
            ASSERT_TRUE(w.unit(c.fillIn(w)).key(key));
            EXPECT_FALSE(bool(w)) << "the window is still open";
        });
        h.afterStart([&](Harness& hh) {
            const QByteArray before = mainEditor()->documentBytes();
            ASSERT_TRUE(hh.win(kMain).menu(QString::fromUtf8(c.menu)));
            if (key == Qt::Key_Return)
                EXPECT_TRUE(c.confirmed(mainEditor()));
            else
                EXPECT_EQ(mainEditor()->documentBytes(), before);
        });
        EXPECT_EQ(h.run(kMain), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Each, ComponentDialogKeys, ::testing::ValuesIn(kComponentDialogs),
    [](const auto& info) { return std::string(info.param.label); });

// The bands of text: Enter in the band's own editor is a new line; Escape there leaves, and a
// button with the focus (the user tabbed to it or pressed it) answers Enter as itself.
TEST(DialogKeys, TheBandsEditorKeepsEnterAndAFocusedButtonAnswersAsItself)
{
    StoreFolder folder;
    Harness h(folder.path());
    prepareRun(h);
    h.onWindow(QStringLiteral("OfficeHeaderDialog"), [](Win& w) {
        office::OfficeUnit* band = officeUnitIn(&w.window(), QStringLiteral("编辑区"));
        ASSERT_NE(band, nullptr);
        w.unit(QStringLiteral("编辑区")).type(QStringLiteral("a\nb"));
        EXPECT_TRUE(bool(w));
        EXPECT_EQ(band->body()->blockCount(), 2);
        ASSERT_TRUE(w.unit(QStringLiteral("确定按钮")).focus());
        ASSERT_TRUE(w.unit(QStringLiteral("确定按钮")).key(Qt::Key_Return));
        EXPECT_FALSE(bool(w));
    });
    h.onWindow(QStringLiteral("OfficeFooterDialog"), [](Win& w) {
        w.unit(QStringLiteral("编辑区")).type(QStringLiteral("gone\x1b"));
        EXPECT_FALSE(bool(w));
    });
    h.onWindow(QStringLiteral("OfficeTableDialog"), [](Win& w) {
        ASSERT_TRUE(w.unit(QStringLiteral("取消按钮")).focus());
        ASSERT_TRUE(w.unit(QStringLiteral("取消按钮")).key(Qt::Key_Return));
        EXPECT_FALSE(bool(w));
    });
    h.afterStart([](Harness& hh) {
        ASSERT_TRUE(hh.win(kMain).menu(QStringLiteral("编辑/页脚页眉/插入页眉")));
        EXPECT_TRUE(mainEditor()->headerHtml().contains(QLatin1Char('b')));
        ASSERT_TRUE(hh.win(kMain).menu(QStringLiteral("编辑/页脚页眉/插入页脚")));
        EXPECT_TRUE(mainEditor()->footerHtml().isEmpty());
        ASSERT_TRUE(hh.win(kMain).menu(QStringLiteral("表格/定义表格")));
        EXPECT_EQ(tablesIn(mainEditor()), 0);
    });
    EXPECT_EQ(h.run(kMain), 0);
}

TEST(DialogKeys, SaveWindowSavesOnEnterAndLeavesOnEscape)
{
    StoreFolder folder;
    Harness h(folder.path());
    prepareRun(h);
    h.onWindow(QString::fromUtf8(kSaveWindow), [](Win& w) {
        w.unit(QStringLiteral("编辑框1")).type(QStringLiteral("left\x1b"));
        EXPECT_FALSE(bool(w));
    });
    h.onWindow(QString::fromUtf8(kSaveWindow), [](Win& w) {
        w.unit(QStringLiteral("编辑框1")).type(QStringLiteral("kept\n"));
        EXPECT_FALSE(bool(w));
    });
    h.answer(msg(QStringLiteral("保存成功"), Buttons::Ok, Icon::None).withTitle(QStringLiteral("保存")), Answer::Ok);
    h.afterStart([](Harness& hh) {
        typeIntoEditor(QStringLiteral("body"));
        ASSERT_TRUE(hh.win(kMain).menu(QStringLiteral("文件/保存")));
        EXPECT_EQ(gCurrentDocumentName, QString());
        ASSERT_TRUE(hh.win(kMain).menu(QStringLiteral("文件/保存")));
        EXPECT_EQ(gCurrentDocumentName, QStringLiteral("kept"));
    });
    EXPECT_EQ(h.run(kMain), 0);
    const auto records = folder.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].fn, QStringLiteral("kept"));
}

TEST(DialogKeys, OpenWindowOpensTheChosenDocumentOnEnter)
{
    StoreFolder folder({{QStringLiteral("a"), QStringLiteral("A")}, {QStringLiteral("c"), QStringLiteral("C")}});
    Harness h(folder.path());
    prepareRun(h);
    h.onWindow(QString::fromUtf8(kOpenWindow), [](Win& w) {
        w.unit(QStringLiteral("列表框1")).select(1);
        ASSERT_TRUE(w.unit(QStringLiteral("列表框1")).key(Qt::Key_Return));
        EXPECT_FALSE(bool(w));
    });
    h.onWindow(QString::fromUtf8(kOpenWindow), [](Win& w) {
        w.unit(QStringLiteral("列表框1")).select(0);
        ASSERT_TRUE(w.unit(QStringLiteral("列表框1")).key(Qt::Key_Escape));
        EXPECT_FALSE(bool(w));
    });
    h.afterStart([](Harness& hh) {
        ASSERT_TRUE(hh.win(kMain).menu(QStringLiteral("文件/打开")));
        EXPECT_EQ(gCurrentDocumentName, QStringLiteral("c"));
        EXPECT_EQ(editorText(), QStringLiteral("C"));
        ASSERT_TRUE(hh.win(kMain).menu(QStringLiteral("文件/打开")));
        EXPECT_EQ(gCurrentDocumentName, QStringLiteral("c"));
    });
    EXPECT_EQ(h.run(kMain), 0);
}

TEST(DialogKeys, AccountWindowChecksOnEnterAndLeavesOnEscape)
{
    StoreFolder folder;
    Harness h(folder.path());
    prepareRun(h);
    h.onWindow(QStringLiteral("AccountWindow"), [&h](Win& w) {
        w.unit(QStringLiteral("编辑框1")).type(QStringLiteral("nobody"));
        h.answer(msg(QStringLiteral("原用户名错误！"), Buttons::Ok, Icon::Stop).withTitle(QStringLiteral("更改用户")),
            Answer::Ok);
        ASSERT_TRUE(w.unit(QStringLiteral("编辑框1")).key(Qt::Key_Enter, Qt::KeypadModifier));
        EXPECT_TRUE(bool(w));
        ASSERT_TRUE(w.unit(QStringLiteral("编辑框1")).key(Qt::Key_Escape));
        EXPECT_FALSE(bool(w));
    });
    h.afterStart([](Harness& hh) { ASSERT_TRUE(hh.win(kMain).menu(QStringLiteral("工具/帐户设置"))); });
    EXPECT_EQ(h.run(kMain), 0);
    EXPECT_TRUE(h.messages().size() >= 2u && h.messages().back().text == QStringLiteral("原用户名错误！"));
}

// Windows that only show or manage: Escape leaves each as its 关闭 does, and a button with the
// focus answers Enter as itself although the window has no confirming button.
TEST(DialogKeys, EscapeLeavesTheManagersAndAboutAndEnterPressesTheFocusedButton)
{
    StoreFolder folder({{QStringLiteral("a"), QStringLiteral("A")}});
    Harness h(folder.path());
    prepareRun(h);
    QStringList closed;
    for (const char* name : {kFileManagerWindow, kRecycleBinWindow})
        h.onWindow(QString::fromUtf8(name), [&closed](Win& w) {
            const QString name = w->name();
            ASSERT_TRUE(w.key(Qt::Key_Escape));
            if (!w)
                closed << name;
            else
                gui::destroyWindow(w.window());
        });
    h.afterStart([&closed](Harness& hh) {
        Win main = hh.win(kMain);
        ASSERT_TRUE(main.menu(QStringLiteral("工具/文件管理")));
        ASSERT_TRUE(main.clickToolbar(QStringLiteral("工具条1"), 5));
        ASSERT_TRUE(main.menu(QStringLiteral("帮助/关于")));
        Win about = hh.win(QStringLiteral("AboutWindow"));
        ASSERT_TRUE(about.key(Qt::Key_Escape));
        if (!about)
            closed << QStringLiteral("AboutWindow");
        ASSERT_TRUE(main.menu(QStringLiteral("帮助/关于")));
        Win again = hh.win(QStringLiteral("AboutWindow"));
        ASSERT_TRUE(again.unit(QStringLiteral("超级按钮1")).focus());
        ASSERT_TRUE(again.unit(QStringLiteral("超级按钮1")).key(Qt::Key_Return));
        EXPECT_FALSE(again) << "Enter on 关闭";
        EXPECT_FALSE(gui::exiting());
        EXPECT_EQ(gCurrentDocumentName, QString());
    });
    EXPECT_EQ(h.run(kMain), 0);
    EXPECT_EQ(closed.join(QLatin1Char(' ')).toStdString(), "FileManagerWindow RecycleBinWindow AboutWindow");
}

// ------------------------------------------------------------------ where the dialogs open

struct Opened {
    QString window;
    QRect frame;
    QRect mainFrame;
};

TEST(ComponentDialogPlacement, CentredOverTheMainWindowWhereverItIs)
{
    const std::pair<const char*, const char*> dialogs[] = {{"表格/定义表格", "OfficeTableDialog"},
        {"编辑/设置水印", "OfficeWatermarkDialog"}, {"编辑/特殊符号", "OfficeSymbolDialog"},
        {"编辑/页脚页眉/插入页眉", "OfficeHeaderDialog"}, {"编辑/页脚页眉/插入页脚", "OfficeFooterDialog"},
        {"文件/页面设置", "OfficePageSetupDialog"}};
    std::vector<Opened> seen;
    StoreFolder folder;
    Harness h(folder.path());
    prepareRun(h);
    for (int round = 0; round < 2; ++round)
        for (const auto& [menu, name] : dialogs)
            h.onWindow(QString::fromUtf8(name), [&seen](Win& w) {
                gui::Window* main = gui::window(kMain);
                seen.push_back({w->name(), QRect(w->left(), w->top(), w->width(), w->height()),
                    QRect(main->left(), main->top(), main->width(), main->height())});
                w.unit(QStringLiteral("取消按钮")).click();
            });
    h.afterStart([&](Harness& hh) {
        Win main = hh.win(kMain);
        for (const auto& [menu, name] : dialogs)
            ASSERT_TRUE(main.menu(QString::fromUtf8(menu)));
        // Moved away from where it started, the dialogs follow it.
        main->setPlacement(gui::Placement::Normal);
        main->move(260, 180, 760, 540);
        for (const auto& [menu, name] : dialogs)
            ASSERT_TRUE(main.menu(QString::fromUtf8(menu)));
    });
    EXPECT_EQ(h.run(kMain), 0);
    ASSERT_EQ(seen.size(), 12u);
    for (const Opened& o : seen) {
        SCOPED_TRACE(o.window.toStdString());
        EXPECT_LE(std::abs(o.frame.center().x() - o.mainFrame.center().x()), 1);
        EXPECT_LE(std::abs(o.frame.center().y() - o.mainFrame.center().y()), 1);
    }
    EXPECT_EQ(seen.back().mainFrame, QRect(260, 180, 760, 540));
}

} // namespace
