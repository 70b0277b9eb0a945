// PlayerWindow: the companion media player. It plays the entries of its list one at a time,
// moves on by itself at the end of a track, shows video in its own video area or in a window of
// the media unit's own, and can shrink into a strip at the screen's left edge (hang mode). The
// list-editing commands belong to the play-list code (player.h names them).
#include "player.h"
#include "playerstate.h"

#include "commandnames.h"
#include "commands.h"
#include "documents.h"
#include "globals.h"
#include "mainwindow.h"
#include "windows.h"

#include "core/runfolder.h"
#include "gui/runtime.h"
#include "gui/units.h"
#include "gui/window.h"
#include "media/mediaunit.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <utility>

static void initPlayerResources()
{
    Q_INIT_RESOURCE(player);
}

namespace yz::notebook {

int gCurrentEntryIndex = 0;
int gPlayingIndex = 0;
QString gPlaySelectedFlag;
int gListChangedWhilePlaying = 0;
int gWrapToFirst = 0;
int gStoppedByUser = 0;
int gLastOpenFailed = 0;
int gFailedAtFirst = 0;
QString gAutoAdvanceFlag;
int gAutoAdvanceSuspended = 0;
QString gTimerAdvanceFlag;
QString gCurrentMediaPath;
QString gCurrentMediaFileName;
int gVideoNudgePixels = 0;

QString invalidEntryMarker()
{
    return QStringLiteral("---未找到文件或非标准的文件类型") + QString(65, QLatin1Char(' '));
}

namespace {

using playerstate::listUnit;
using playerstate::player;

const QString kIdlePictureResource = QStringLiteral(":/player/idle.png");
const QString kDemoSong = QStringLiteral("当我遇上你");
const QString kNowPlayingPrefix = QStringLiteral("当前正播放： ");
const QString kCaptionPrefix = QStringLiteral("我的播放器---");
const QString kHangHint = QStringLiteral("F5还原");
constexpr int kNudgePeriodMs = 10000;
constexpr int kWidth = 572, kHeight = 509;
constexpr int kStripWidth = 388, kStripHeight = 25;
// The list beside the video area, or laid over it.
constexpr int kListTop = 24, kListHeight = 296;
constexpr int kListBesideLeft = 384, kListBesideWidth = 175;
constexpr int kListOverLeft = 5, kListOverWidth = 554;
constexpr int kTitleBesideLeft = 384, kTitleOverLeft = 8;

QString name(const char* n)
{
    return QString::fromUtf8(n);
}

struct Busy {
    Busy() { ++player().busy; }
    ~Busy() { --player().busy; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

void resetPlaybackValues()
{
    gCurrentEntryIndex = 0;
    gPlayingIndex = 0;
    gPlaySelectedFlag.clear();
    gListChangedWhilePlaying = 0;
    gWrapToFirst = 0;
    gStoppedByUser = 0;
    gLastOpenFailed = 0;
    gFailedAtFirst = 0;
    gAutoAdvanceFlag.clear();
    gAutoAdvanceSuspended = 0;
    gTimerAdvanceFlag.clear();
    gCurrentMediaPath.clear();
    gCurrentMediaFileName.clear();
    gVideoNudgePixels = 0;
}

gui::Unit& unitOf(gui::Window& w, const char* n)
{
    return w.unit(name(n));
}

bool ticked(gui::Window& w, const char* box)
{
    return unitOf(w, box).checked();
}

void setTicked(gui::Window& w, const char* box, bool on)
{
    unitOf(w, box).setChecked(on);
}

// The part after the last separator; the whole text when it has none.
QString fileNamePart(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

void setAlwaysOnTop(gui::Window& w, bool on)
{
    if (w.alwaysOnTop() == on)
        return;
    // Re-flagging hides and shows the window; the activation that follows is not the user's.
    player().reshowing = true;
    w.setAlwaysOnTop(on);
    QTimer::singleShot(300, [] { player().reshowing = false; });
}

void placeList(gui::Window& w, bool overVideo)
{
    unitOf(w, kPlayListBox)
        .move(overVideo ? kListOverLeft : kListBesideLeft, kListTop, overVideo ? kListOverWidth : kListBesideWidth,
            kListHeight);
}

void moveListTitle(gui::Window& w, bool overVideo)
{
    unitOf(w, kListTitleLabel).move(overVideo ? kTitleOverLeft : kTitleBesideLeft);
}

QWidget* videoArea(gui::Window& w)
{
    return unitOf(w, kVideoArea).widget();
}

void showIdlePicture(gui::Window& w)
{
    gui::Unit& idle = unitOf(w, kIdlePicture);
    idle.setVisible(true);
    idle.setPicture(kIdlePictureResource);
}

// Where the picture of a medium just opened goes.
void placePicture(gui::Window& w, media::MediaUnit& m)
{
    if (m.mediaHasVideo() == 1) {
        unitOf(w, kIdlePicture).setVisible(false);
        setAlwaysOnTop(w, ticked(w, kAlwaysOnTopBox));
        if (ticked(w, kVideoInWindowBox)) {
            placeList(w, false);
            setTicked(w, kCollapseVideoBox, false);
            m.mediaSetVideoWindow(videoArea(w));
        } else {
            m.mediaSetVideoWindow(nullptr);
        }
    } else {
        setTicked(w, kAlwaysOnTopBox, false);
        setAlwaysOnTop(w, false);
        showIdlePicture(w);
        m.mediaSetVideoWindow(nullptr);
    }
}

// What a stop through the play button leaves: nothing sounds, the now-playing line is empty,
// pause is off, and the next press replays gPlayingIndex.
void showStopped(gui::Window& w, media::MediaUnit& m)
{
    m.mediaStop();
    unitOf(w, kNowPlayingLabel).setCaption(QString());
    unitOf(w, kPauseButton).setEnabled(false);
    gStoppedByUser = 1;
    unitOf(w, kPlayButton).setCaption(kPlayCaption);
}

void setTrackEndPeriod(gui::Window& w, qint64 length)
{
    if (auto* timer = w.unitAs<gui::TimerUnit>(name(kTrackEndTimer)))
        timer->setPeriod(length != 0 ? int(std::min<qint64>(length + 500, INT_MAX)) : 1000);
}

// ---------------------------------------------------------------- routines of the buttons

void playNextTrack()
{
    gui::Window* w = playerWindow();
    media::MediaUnit* m = playerMedia();
    if (!w || !m)
        return;
    const int s = playListSelection();
    m->mediaStop();
    unitOf(*w, kPlayButton).setCaption(kPlayCaption);
    gCurrentEntryIndex = s + 1 < playListCount() ? s + 1 : 0;
    selectPlayListEntry(gCurrentEntryIndex);
    openAndPlayEntry(gCurrentEntryIndex);
}

void playPreviousTrack()
{
    gui::Window* w = playerWindow();
    media::MediaUnit* m = playerMedia();
    if (!w || !m)
        return;
    const int s = playListSelection();
    m->mediaStop();
    unitOf(*w, kPlayButton).setCaption(kPlayCaption);
    gCurrentEntryIndex = std::max(s - 1, 0);
    selectPlayListEntry(gCurrentEntryIndex);
    openAndPlayEntry(gCurrentEntryIndex);
}

void playDoubleClickedEntry()
{
    gui::Window* w = playerWindow();
    if (!w)
        return;
    unitOf(*w, kPlayButton).setCaption(kPlayCaption);
    gPlaySelectedFlag = QStringLiteral("1");
    gAutoAdvanceSuspended = 0;
    playListEntry();
}

void checkTrackEnd()
{
    gui::Window* w = playerWindow();
    media::MediaUnit* m = playerMedia();
    if (!w || !m || player().busy > 0)
        return;
    Busy busy;
    const int count = playListCount();
    if (count == 0 || gAutoAdvanceSuspended == 1)
        return;
    const int state = m->mediaGetState();
    if (state == media::kStatePlaying || state == media::kStatePaused)
        return;
    const bool advance = unitOf(*w, kPlayButton).caption() != kPlayCaption || gLastOpenFailed == 1;
    gTimerAdvanceFlag = advance ? QStringLiteral("1") : QString();
    if (!advance)
        return;
    if (gCurrentEntryIndex >= count - 1)
        gWrapToFirst = 1;
    gAutoAdvanceFlag = QStringLiteral("1");
    playListEntry();
}

void togglePause()
{
    gui::Window* w = playerWindow();
    media::MediaUnit* m = playerMedia();
    if (!w || !m)
        return;
    gui::Unit& pause = unitOf(*w, kPauseButton);
    if (pause.caption() == kPauseCaption) {
        m->mediaPause();
        pause.setCaption(kContinueCaption);
    } else if (pause.caption() == kContinueCaption) {
        m->mediaPlay(-1);
        pause.setCaption(kPauseCaption);
    }
}

void closePlayer(gui::Window& w)
{
    if (media::MediaUnit* m = playerMedia())
        m->mediaClose();
    gui::destroyWindow(w);
}

// The start-up fill: with the marker file present, the media folder fills the list and the
// entry before the demo song is selected, so the play routine, which moves one on, plays it.
void fillFromMediaFolder(gui::Window& w)
{
    setTicked(w, kVideoInWindowBox, true);
    const QString folder = runPath(QStringLiteral("\\多媒体文件"));
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    gui::Unit* list = listUnit();
    if (!list)
        return;
    // One pass into the list widget: a media folder can hold thousands of files.
    if (auto* lu = dynamic_cast<gui::ListUnit*>(list))
        lu->list()->setUpdatesEnabled(false);
    for (const QString& n : names)
        list->addItem(folder + QLatin1Char('/') + n);
    if (auto* lu = dynamic_cast<gui::ListUnit*>(list))
        lu->list()->setUpdatesEnabled(true);
    const int count = playListCount();
    int p = 1;
    for (; p <= count; ++p)
        if (playListText(p).contains(kDemoSong, Qt::CaseInsensitive))
            break;
    if (count > 0) {
        selectPlayListEntry(p - 1);
        playListEntry();
    }
}

void initPlayerWindow(gui::Window& w)
{
    player().window = &w;
    player().widget = w.widget();
    player().selection = -1;
    player().reshowing = false;
    const QFileInfo marker(runPath(QStringLiteral("\\pley\\1.pey")));
    if (marker.exists())
        fillFromMediaFolder(w);
    media::MediaUnit* m = playerMedia();
    if (!m || m->mediaGetState() == media::kStatePlaying)
        return;
    if (m->mediaHasVideo() == 1)
        unitOf(w, kIdlePicture).setVisible(false);
    else
        showIdlePicture(w);
}

void forgetPlayerWindow(gui::Window& w)
{
    if (player().window != &w)
        return;
    player().window = nullptr;
    player().widget = nullptr;
    player().selection = -1;
}

// ---------------------------------------------------------------- view options

void toggleVideoInWindow(gui::Window& w)
{
    media::MediaUnit* m = playerMedia();
    if (!m)
        return;
    if (ticked(w, kVideoInWindowBox)) {
        placeList(w, false);
        setTicked(w, kCollapseVideoBox, false);
        m->mediaSetVideoWindow(videoArea(w));
        m->mediaPause();
        m->mediaPlay(-1);
        unitOf(w, kListExpandButton).setCaption(kExpandListCaption);
        m->mediaSetVideoWindow(videoArea(w));
    } else {
        m->mediaSetVideoWindow(nullptr);
        m->mediaPause();
        m->mediaSetVideoWindow(nullptr);
        m->mediaPlay(-1);
        m->mediaSetVideoWindow(nullptr);
        setTicked(w, kCollapseVideoBox, true);
    }
}

void toggleVideoAreaCollapse(gui::Window& w)
{
    const bool over = ticked(w, kCollapseVideoBox);
    unitOf(w, kListExpandButton).setCaption(over ? kCollapseListCaption : kExpandListCaption);
    moveListTitle(w, over);
    placeList(w, over);
    setTicked(w, kVideoInWindowBox, !over);
}

void toggleListExpansion(gui::Window& w)
{
    gui::Unit& button = unitOf(w, kListExpandButton);
    const bool over = button.caption() == kExpandListCaption;
    setTicked(w, kCollapseVideoBox, over);
    moveListTitle(w, over);
    placeList(w, over);
    button.setCaption(over ? kCollapseListCaption : kExpandListCaption);
}

void toggleAlwaysOnTop(gui::Window& w)
{
    setAlwaysOnTop(w, ticked(w, kAlwaysOnTopBox));
}

void toggleSingleTrackLoop(gui::Window& w)
{
    if (ticked(w, kSingleLoopBox))
        selectPlayListEntry(gCurrentEntryIndex);
}

// ---------------------------------------------------------------- activation nudge

// With video open, an activation moves the window a pixel right and down (which made the
// original's overlay repaint); the nudge timer moves it back ten seconds after the last one.
void nudgeVideoWindow(gui::Window& w)
{
    if (player().reshowing)
        return;
    media::MediaUnit* m = playerMedia();
    if (m && m->mediaHasVideo() == 1) {
        w.move(w.left() + 1, w.top() + 1);
        ++gVideoNudgePixels;
    }
    if (auto* timer = w.unitAs<gui::TimerUnit>(name(kNudgeTimer)))
        timer->setPeriod(kNudgePeriodMs);
}

void undoVideoNudge(gui::Window& w)
{
    w.move(w.left() - gVideoNudgePixels, w.top() - gVideoNudgePixels);
    gVideoNudgePixels = 0;
}

// ---------------------------------------------------------------- hang mode

void enterHangMode(gui::Window& w)
{
    w.move(0, computeStripTop(), kStripWidth, kStripHeight);
    setAlwaysOnTop(w, true);
    if (gui::MenuItem* menu = w.menu(name(kHangMenu)))
        menu->setVisible(true);
    // Five pixels below the strip's top: the screen height less MainWindow's toolbar and
    // editor, plus 30.
    if (auto* balloon = w.unitAs<gui::BalloonUnit>(name(kPlayerBalloon)))
        balloon->show(100, computeStripTop() + 5, kHangHint, -1, true);
}

// Back as the window opened: the layout's 572 x 509 is its client area, so the frame (whatever
// the window manager draws) comes on top, and the strip's menu bar goes before the size is set.
void leaveHangMode(gui::Window& w)
{
    if (gui::MenuItem* menu = w.menu(name(kHangMenu)))
        menu->setVisible(false);
    const int outerWidth = kWidth + w.width() - w.widget()->width();
    const int outerHeight = kHeight + w.height() - w.widget()->height();
    w.move((gui::screenWidth() - outerWidth) / 2, (gui::screenHeight() - outerHeight) / 2, outerWidth, outerHeight);
    setAlwaysOnTop(w, false);
}

// ---------------------------------------------------------------- the window

gui::MenuSpec menuItem(const QString& caption, const QString& shortcut = QString())
{
    gui::MenuSpec m;
    m.caption = caption;
    m.shortcut = shortcut;
    return m;
}

gui::MenuSpec hiddenMenu(const char* caption, std::vector<gui::MenuSpec> items)
{
    gui::MenuSpec m;
    m.caption = name(caption);
    m.hidden = true;
    m.items = std::move(items);
    return m;
}

gui::UnitSpec checkBox(const QString& unitName, int l, int t, int w, int h, bool disabled = false)
{
    gui::UnitSpec u = layout::unit(gui::unit_types::CheckBox, unitName, QString(), l, t, w, h);
    if (disabled)
        u.props.insert(QStringLiteral("disabled"), true);
    return u;
}

// The list commands run by name; the play-list code registers them.
struct CommandBinding {
    const char* unitOrMenu;
    const char* routine;
};

const CommandBinding kListCommands[] = {
    {"选择按钮", cmd::kAddMediaFiles},
    {"按钮3", cmd::kOpenAutoAddWindow},
    {"选择按钮1", cmd::kRemoveSelectedEntry},
    {"选择按钮2", cmd::kMoveEntryUp},
    {"选择按钮3", cmd::kMoveEntryDown},
    {"按钮2", cmd::kClearPlayList},
    {"按钮6", cmd::kShowListMenu},
    {"按钮7", cmd::kShowFileMenu},
    {"按钮4", cmd::kFilterInvalidEntries},
    {"按钮1", cmd::kCancelFilter},
    {"列表/添加", cmd::kAddFilesViaMenu},
    {"列表/目录", cmd::kOpenAutoAddViaMenu},
    {"列表/打开", cmd::kLoadPlayList},
    {"列表/保存", cmd::kSavePlayList},
    {"列表/删除", cmd::kRemoveEntryViaMenu},
    {"列表/清空", cmd::kClearPlayListViaMenu},
    {"列表/筛选", cmd::kFilterViaMenu},
    {"文件/复制", cmd::kCopyEntryFile},
    {"文件/移动", cmd::kMoveEntryFile},
    {"文件/删除", cmd::kDeleteEntryFile},
    {"文件/重命名", cmd::kOpenRenameWindow},
};

void bindPlayerWindow(gui::Window& w)
{
    using gui::Event;
    using gui::SimpleHandler;
    w.on(Event::Created, SimpleHandler([&w] { initPlayerWindow(w); }));
    w.on(Event::WillBeDestroyed, SimpleHandler([&w] { forgetPlayerWindow(w); }));
    w.on(Event::GotFocus, SimpleHandler([&w] { nudgeVideoWindow(w); }));
    w.on(name(kPlayButton), Event::Clicked, SimpleHandler([] {
        // The press is the user's own: an advance of the timer whose open failed leaves its mark
        // behind, which would make a press of "停止播放" start the next entry instead.
        gAutoAdvanceFlag.clear();
        playListEntry();
    }));
    w.on(name(kPauseButton), Event::Clicked, SimpleHandler([] { togglePause(); }));
    w.on(QStringLiteral("按钮8"), Event::Clicked, SimpleHandler([] { playPreviousTrack(); }));
    w.on(QStringLiteral("按钮9"), Event::Clicked, SimpleHandler([] { playNextTrack(); }));
    w.on(name(kExitButton), Event::Clicked, SimpleHandler([&w] { closePlayer(w); }));
    w.on(name(kPlayListBox), Event::SelectionChanged, gui::Handler([](gui::EventArgs& a) {
        // A hand selection only moves the selection; none of the playback values.
        player().selection = a.index;
    }));
    w.on(name(kPlayListBox), Event::DoubleClicked, gui::Handler([](gui::EventArgs& a) {
        if (a.index >= 0)
            player().selection = a.index;
        playDoubleClickedEntry();
    }));
    w.on(name(kTrackEndTimer), Event::Tick, SimpleHandler([] { checkTrackEnd(); }));
    w.on(name(kNudgeTimer), Event::Tick, SimpleHandler([&w] { undoVideoNudge(w); }));
    w.on(name(kVideoInWindowBox), Event::Clicked, SimpleHandler([&w] { toggleVideoInWindow(w); }));
    w.on(name(kSingleLoopBox), Event::Clicked, SimpleHandler([&w] { toggleSingleTrackLoop(w); }));
    w.on(name(kAlwaysOnTopBox), Event::Clicked, SimpleHandler([&w] { toggleAlwaysOnTop(w); }));
    w.on(name(kCollapseVideoBox), Event::Clicked, SimpleHandler([&w] { toggleVideoAreaCollapse(w); }));
    w.on(name(kListExpandButton), Event::Clicked, SimpleHandler([&w] { toggleListExpansion(w); }));
    w.on(QStringLiteral("挂"), Event::Clicked, SimpleHandler([&w] { enterHangMode(w); }));
    w.on(QStringLiteral("悬挂/挂挂"), Event::Clicked, SimpleHandler([&w] { enterHangMode(w); }));
    w.on(QStringLiteral("悬挂/取消挂"), Event::Clicked, SimpleHandler([&w] { leaveHangMode(w); }));
    for (const CommandBinding& b : kListCommands) {
        const QString routine = name(b.routine);
        w.on(name(b.unitOrMenu), Event::Clicked, SimpleHandler([routine] { runCommand(routine); }));
    }
}

} // namespace

gui::WindowSpec playerWindowSpec()
{
    using namespace layout;
    using namespace gui::unit_types;
    gui::WindowSpec s;
    s.name = name(kPlayerWindow);
    s.caption = name(kPlayerCaption);
    s.width = kWidth;
    s.height = kHeight;
    s.centered = true;
    // Below the heading "视频窗口", which in the programs' font reaches down to row 14.
    gui::UnitSpec idle = unit(PictureBox, name(kIdlePicture), QString(), 0, 18, 369, 276);
    idle.parent = name(kVideoArea);
    gui::UnitSpec cancelFilter = button(name(kFilterCancelButton), QStringLiteral("取消筛选"), 448, 344, 56, 24);
    cancelFilter.props.insert(QStringLiteral("visible"), false);
    gui::UnitSpec pause = button(name(kPauseButton), kPauseCaption, 117, 406, 70, 24);
    pause.props.insert(QStringLiteral("disabled"), true);
    gui::UnitSpec dialog = nonVisual(CommonDialog, name(kPlayerDialog));
    dialog.props.insert(QStringLiteral("title"), QStringLiteral("选择目标路径"));
    s.units = {
        nonVisual(media::kMediaUnitType, name(kMediaUnitName)),
        unit(GroupBox, name(kVideoArea), QStringLiteral("视频窗口"), 7, 24, 369, 296),
        idle,
        clearLabel(name(kListTitleLabel), QStringLiteral("文件列表："), 384, 4, 56, 16),
        unit(ListBox, name(kPlayListBox), QString(), 384, 24, 175, 296),
        button(QStringLiteral("选择按钮"), QStringLiteral("添加"), 5, 320, 35, 24),
        button(QStringLiteral("按钮3"), QStringLiteral("添加目录"), 40, 320, 56, 24),
        button(QStringLiteral("选择按钮1"), QStringLiteral("删除"), 96, 320, 35, 24),
        button(QStringLiteral("选择按钮2"), QStringLiteral("上移"), 131, 320, 35, 24),
        button(QStringLiteral("选择按钮3"), QStringLiteral("下移"), 166, 320, 35, 24),
        button(QStringLiteral("按钮2"), QStringLiteral("清空"), 201, 320, 35, 24),
        button(QStringLiteral("按钮6"), QStringLiteral("列表"), 384, 320, 34, 24),
        button(QStringLiteral("按钮7"), QStringLiteral("文件"), 417, 320, 32, 24),
        button(QStringLiteral("按钮4"), QStringLiteral("文件筛选"), 448, 320, 56, 24),
        button(name(kListExpandButton), kExpandListCaption, 503, 320, 56, 24),
        cancelFilter,
        // The option boxes are 16 x 16 about the centres the old 12-pixel boxes had: the check
        // box of the programs' style is 14 pixels square.
        label(QStringLiteral("标签3"), QStringLiteral("参数选择："), 8, 350, 64, 16),
        label(QStringLiteral("标签2"), QStringLiteral("1、视频媒体显示到本窗口"), 76, 351, 140, 16),
        checkBox(name(kVideoInWindowBox), 217, 350, 16, 16),
        label(QStringLiteral("标签6"), QStringLiteral("2、单曲循环"), 251, 350, 69, 16),
        checkBox(name(kSingleLoopBox), 320, 350, 16, 16),
        label(QStringLiteral("标签5"), QStringLiteral("3、总在最前"), 368, 348, 72, 16),
        checkBox(name(kAlwaysOnTopBox), 440, 349, 16, 16),
        label(QStringLiteral("标签4"), QStringLiteral("4、自动清除错误的文件"), 75, 368, 133, 16),
        checkBox(name(kAutoRemoveBox), 204, 367, 16, 16, true),
        label(QStringLiteral("标签7"), QStringLiteral("5、收起视频显示区"), 251, 368, 107, 16),
        checkBox(name(kCollapseVideoBox), 358, 367, 16, 16),
        button(name(kPlayButton), kPlayCaption, 28, 406, 70, 24),
        pause,
        button(QStringLiteral("按钮8"), QStringLiteral("上 一 首"), 206, 406, 70, 24),
        button(QStringLiteral("按钮9"), QStringLiteral("下 一 首"), 295, 406, 70, 24),
        button(QStringLiteral("挂"), QStringLiteral("悬   挂"), 384, 406, 70, 24),
        button(name(kExitButton), QStringLiteral("退    出"), 465, 406, 70, 24),
        clearLabel(name(kNowPlayingLabel), QString(), 7, 442, 552, 16),
        nonVisual(Timer, name(kTrackEndTimer)),
        nonVisual(Timer, name(kNudgeTimer)),
        dialog,
        nonVisual(BalloonTip, name(kPlayerBalloon)),
    };
    s.menus = {
        hiddenMenu(kFileMenu,
            {menuItem(QStringLiteral("复制")), menuItem(QStringLiteral("移动")), menuItem(QStringLiteral("删除")),
                menuItem(QStringLiteral("重命名"))}),
        hiddenMenu(kListMenu,
            {menuItem(QStringLiteral("添加")), menuItem(QStringLiteral("目录")), menuItem(QStringLiteral("打开")),
                menuItem(QStringLiteral("保存")), menuItem(QStringLiteral("删除")), menuItem(QStringLiteral("清空")),
                menuItem(QStringLiteral("筛选"))}),
        hiddenMenu(kHangMenu,
            {menuItem(QStringLiteral("取消挂"), QStringLiteral("F5")),
                menuItem(QStringLiteral("挂挂"), QStringLiteral("F4"))}),
    };
    return s;
}

void showPlayCaption()
{
    if (gui::Window* w = playerWindow())
        unitOf(*w, kPlayButton).setCaption(kPlayCaption);
}

void playListEntry()
{
    gui::Window* w = playerWindow();
    if (!w)
        return;
    gAutoAdvanceSuspended = 0;
    if (playListCount() == 0) {
        gui::messageBox(QStringLiteral("请先添加文件"));
        return;
    }
    if (playListSelection() < 0) {
        gui::messageBox(QStringLiteral("请先选择文件"));
        return;
    }
    gCurrentEntryIndex = playListSelection();
    if (gPlaySelectedFlag == QStringLiteral("1")) {
        gPlaySelectedFlag.clear();
        gListChangedWhilePlaying = 0;
    } else if (ticked(*w, kSingleLoopBox)) {
        // The selection moves back to the playing entry, but the entry opened is still the one
        // selected above.
        selectPlayListEntry(gListChangedWhilePlaying == 1 ? gPlayingIndex : gCurrentEntryIndex);
    } else if (gWrapToFirst == 1) {
        gCurrentEntryIndex = 0;
        gWrapToFirst = 0;
        selectPlayListEntry(0);
    } else if (gListChangedWhilePlaying == 1) {
        gCurrentEntryIndex = gPlayingIndex + 1;
        selectPlayListEntry(gCurrentEntryIndex);
        gListChangedWhilePlaying = 0;
    } else if (gStoppedByUser == 1) {
        gCurrentEntryIndex = gPlayingIndex;
        selectPlayListEntry(gCurrentEntryIndex);
        gStoppedByUser = 0;
    } else {
        ++gCurrentEntryIndex;
        selectPlayListEntry(gCurrentEntryIndex);
    }
    if (gFailedAtFirst == 1 || gLastOpenFailed == 1) {
        selectPlayListEntry(gCurrentEntryIndex);
        gFailedAtFirst = 0;
        gLastOpenFailed = 0;
    }
    openAndPlayEntry(gCurrentEntryIndex);
}

void openAndPlayEntry(int index)
{
    gui::Window* w = playerWindow();
    media::MediaUnit* m = playerMedia();
    if (!w || !m)
        return;
    gCurrentMediaPath = playListText(index);
    gCurrentMediaFileName = fileNamePart(gCurrentMediaPath);
    bool opened = false;
    {
        Busy busy;
        opened = m->mediaOpen(gCurrentMediaPath);
    }
    if (!playerWindow())
        return;
    gui::Unit& play = unitOf(*w, kPlayButton);
    // A press of "停止播放" opens the next entry only to stop it at once: it is not started, so
    // it does not sound for a moment. The end state is the same.
    const bool stopsAtOnce = gAutoAdvanceFlag != QStringLiteral("1") && play.caption() == kStopCaption;
    if (!opened) {
        setPlayListText(index, gCurrentMediaPath + invalidEntryMarker());
        gLastOpenFailed = 1;
        gFailedAtFirst = index == 0 ? 1 : 0;
        if (stopsAtOnce) {
            // The press stops whatever comes next: an entry that cannot be opened (or none, past
            // the last) keeps its marker, but the timer must not pass it over and start the one
            // after it.
            showStopped(*w, *m);
            gLastOpenFailed = 0;
            gFailedAtFirst = 0;
        }
        setTrackEndPeriod(*w, m->mediaGetLength());
        return;
    }
    gui::Unit& nowPlaying = unitOf(*w, kNowPlayingLabel);
    gui::Unit& pause = unitOf(*w, kPauseButton);
    if (!stopsAtOnce)
        m->mediaPlay(-1);
    nowPlaying.setCaption(kNowPlayingPrefix + gCurrentMediaPath);
    w->setCaption(kCaptionPrefix + gCurrentMediaFileName);
    gPlayingIndex = playListSelection();
    placePicture(*w, *m);
    if (gAutoAdvanceFlag == QStringLiteral("1")) {
        play.setCaption(kStopCaption);
        gAutoAdvanceFlag.clear();
    } else if (play.caption() == kPlayCaption) {
        m->mediaPlay(0);
        pause.setEnabled(true);
        play.setCaption(kStopCaption);
    } else if (play.caption() == kStopCaption) {
        showStopped(*w, *m);
    }
    setTrackEndPeriod(*w, m->mediaGetLength());
}

void registerPlayerWindows()
{
    initPlayerResources();
    media::registerMediaUnitType();
    addGlobalsStep({QStringLiteral("player"), resetPlaybackValues, resetPlaybackValues});
    gui::registerWindowType(playerWindowSpec(), bindPlayerWindow);
}

} // namespace yz::notebook
