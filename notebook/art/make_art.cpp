// Draws the notebook's own pictures: toolbar icons, the program icon, the splash pictures and
// the start-up page background. Run once by hand; the results are kept in the repository.
//   g++ -std=c++20 -fPIC make_art.cpp $(pkg-config --cflags --libs Qt6Gui) -o make_art
//   QT_QPA_PLATFORM=offscreen ./make_art <notebook/resources> <tools/runfolder>
#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QString>

namespace {

void icon(const QString& path, const QString& glyph, QColor colour, int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, colour.lighter(135));
    g.setColorAt(1, colour.darker(115));
    p.setBrush(g);
    p.setPen(QPen(colour.darker(150), size / 32.0));
    p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(int(size * 0.6));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    p.end();
    img.save(path);
}

void splash(const QString& path, int w, int h, QColor a, QColor b, const QString& motto, quint32 seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(img.rect(), g);
    QRandomGenerator rng(seed);
    for (int i = 0; i < 40; ++i) {
        const double r = 10 + rng.bounded(60);
        QRadialGradient dot(rng.bounded(w), rng.bounded(h), r);
        dot.setColorAt(0, QColor(255, 255, 255, 70));
        dot.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(dot);
        p.setPen(Qt::NoPen);
        p.drawEllipse(dot.center(), r, r);
    }
    QFont title(QStringLiteral("Noto Serif CJK SC"));
    title.setPixelSize(46);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(255, 255, 255, 235));
    p.drawText(QRect(0, h / 2 - 90, w, 70), Qt::AlignCenter, QStringLiteral("砚舟记事伴侣"));
    QFont sub(QStringLiteral("Noto Sans CJK SC"));
    sub.setPixelSize(18);
    p.setFont(sub);
    p.drawText(QRect(0, h / 2 - 10, w, 40), Qt::AlignCenter, motto);
    p.end();
    img.save(path, "JPG", 90);
}

void paper(const QString& path)
{
    QImage img(64, 64, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int n = int(rng.bounded(6));
            img.setPixel(x, y, qRgb(250 - n, 247 - n, 236 - n));
        }
    img.save(path, "BMP");
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString res = QString::fromLocal8Bit(argv[1]);
    const QString run = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(res + "/toolbar");
    QDir().mkpath(res + "/splash");
    QDir().mkpath(run + "/yzlib/bgimg");
    const struct {
        const char* glyph;
        QColor colour;
    } buttons[] = {
        {"新", QColor(0x3b, 0x82, 0xc4)},
        {"开", QColor(0x2f, 0x9e, 0x6e)},
        {"存", QColor(0x1f, 0x6f, 0xb2)},
        {"设", QColor(0x8a, 0x5c, 0xc2)},
        {"管", QColor(0xc2, 0x8a, 0x2f)},
        {"收", QColor(0x7a, 0x7a, 0x7a)},
        {"备", QColor(0x2f, 0x8f, 0x9e)},
        {"印", QColor(0x4a, 0x5a, 0x8a)},
        {"读", QColor(0xd0, 0x60, 0x40)},
        {"图", QColor(0x30, 0xa0, 0xb0)},
        {"乐", QColor(0xc0, 0x40, 0x80)},
        {"时", QColor(0x50, 0x70, 0xc0)},
        {"天", QColor(0x40, 0xa0, 0xe0)},
        {"", QColor()},
        {"退", QColor(0xb0, 0x30, 0x30)},
        {"错", QColor(0xe0, 0x80, 0x20)},
        {"升", QColor(0x30, 0xa0, 0x50)},
    };
    for (int i = 0; i < 17; ++i) {
        if (!buttons[i].colour.isValid())
            continue;
        icon(QStringLiteral("%1/toolbar/%2.png").arg(res).arg(i, 2, 10, QLatin1Char('0')),
            QString::fromUtf8(buttons[i].glyph), buttons[i].colour, 32);
    }
    icon(res + "/yzbox.png", QStringLiteral("砚"), QColor(0x2a, 0x4d, 0x7a), 64);
    splash(res + "/splash/1.jpg", 500, 360, QColor(0x1d, 0x3b, 0x6a), QColor(0x5b, 0x8f, 0xc9),
        QStringLiteral("安全 · 保密 · 好用"), 1);
    splash(res + "/splash/2.jpg", 500, 360, QColor(0x1f, 0x5c, 0x4a), QColor(0x7c, 0xc4, 0x9a),
        QStringLiteral("您的私人文档密码箱"), 2);
    splash(res + "/splash/3.jpg", 400, 429, QColor(0x6a, 0x2c, 0x4a), QColor(0xd9, 0x8c, 0x6a),
        QStringLiteral("记下每一天"), 3);
    paper(run + "/yzlib/bgimg/3.bmp");
    return 0;
}
