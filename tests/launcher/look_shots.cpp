// Pictures of the suite's windows, to judge their look: the message box, the
// serial settings and login dialogs, the launcher and its device dialog,
// every serial panel (opened through its plug-in's exports, each against a
// simulated unit on a pseudo-terminal) with its debug window, and the lamps.
// Not a test; built with the tests so that it keeps compiling.
//
//   QT_QPA_PLATFORM=offscreen vok-look-shots <folder>
//
// Plug-ins come from VOK_MODULES_DIR, else from this build's plug-in folder.
// A window cut to a shape is pictured as its shape's bounding rectangle,
// transparent outside the shape. Contents are fixed where the tool can fix
// them: the debug logs' time stamps are all set to one time before their
// pictures are taken.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "framework/comsetdlg/tcommsettingsdlg.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/debug/debugfrm.h"
#include "framework/login/tloginfrm.h"
#include "framework/messagedialog/messagefrm.h"
#include "framework/tdevice/vokplugin.h"
#include "launcher/devicedlg.h"
#include "launcher/launcherfrm.h"
#include "framework/controls/basic/tzled.h"
#include "platform/store/inifile.h"
#include "sim/ptyport.h"
#include "sim/simmodels.h"
#include "sim/simunit.h"

#ifndef VOK_LOOK_MODULES_DIR
#define VOK_LOOK_MODULES_DIR ""
#endif

namespace {

QString g_out;
int g_written = 0;
QStringList g_failures;

void Note(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

void Fail(const QString& text)
{
    g_failures << text;
    Note(QStringLiteral("FAILED: ") + text);
}

void Wait(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The window as the user sees it: a shaped window is cut to its shape
// (transparent outside) and cropped to the shape's bounding rectangle.
// *origin: where the picture's top left lies inside the window.
QImage Picture(QWidget* w, QPoint* origin = nullptr)
{
    QImage img = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRegion shape = w->mask();
    if (origin)
        *origin = QPoint(0, 0);
    if (shape.isEmpty())
        return img;
    QImage cut(img.size(), QImage::Format_ARGB32);
    cut.fill(Qt::transparent);
    QPainter p(&cut);
    p.setClipRegion(shape);
    p.drawImage(0, 0, img);
    p.end();
    const QRect box = shape.boundingRect() & img.rect();
    if (origin)
        *origin = box.topLeft();
    return cut.copy(box);
}

void Save(const QImage& img, const QString& name)
{
    const QString path = g_out + QLatin1Char('/') + name;
    if (img.isNull() || !img.save(path)) {
        Fail(QStringLiteral("%1 not written").arg(name));
        return;
    }
    ++g_written;
    Note(QStringLiteral("%1 (%2 x %3)").arg(name).arg(img.width()).arg(img.height()));
}

void Save(QWidget* w, const QString& name)
{
    if (!w) {
        Fail(QStringLiteral("%1: no window").arg(name));
        return;
    }
    Save(Picture(w), name);
}

// Several top-level windows in one picture, at their places relative to one
// another, on a plain dark ground.
QImage Together(const QList<QWidget*>& windows)
{
    struct Part {
        QImage img;
        QPoint at;
    };
    QList<Part> parts;
    QRect all;
    for (QWidget* w : windows) {
        if (!w || !w->isVisible())
            continue;
        QPoint origin;
        Part part{Picture(w, &origin), w->mapToGlobal(QPoint(0, 0)) + origin};
        all |= QRect(part.at, part.img.size());
        parts << part;
    }
    if (parts.isEmpty())
        return QImage();
    QImage img(all.size(), QImage::Format_ARGB32);
    img.fill(QColor(40, 40, 40));
    QPainter p(&img);
    for (const Part& part : parts)
        p.drawImage(part.at - all.topLeft(), part.img);
    return img;
}

// ---------------------------------------------------------------------------
// Modal windows: a modal loop runs while the code that opened the window
// waits, so whatever shows up is dealt with from a timer. A handler set for
// the next one takes it; anything else is pictured and closed with Cancel.

std::function<void(QWidget*)> g_nextModal;
QString g_context = QStringLiteral("start");
int g_unexpected = 0;

void CloseModal(QWidget* w)
{
    if (auto* dlg = qobject_cast<QDialog*>(w))
        dlg->done(2);
    else
        w->close();
}

void WatchModals()
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible())
            return;
        static bool busy = false;
        if (busy)
            return;
        busy = true;
        Wait(150);   // let it paint and settle
        if (g_nextModal) {
            auto handler = std::move(g_nextModal);
            g_nextModal = nullptr;
            handler(w);
        } else {
            ++g_unexpected;
            const QString name = QStringLiteral("modal-%1-%2.png").arg(g_context).arg(g_unexpected);
            Note(QStringLiteral("a %1 \"%2\" showed up; pictured as %3 and closed")
                     .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle(), name));
            Save(w, name);
            CloseModal(w);
        }
        busy = false;
    });
    timer->start(40);
}

// ---------------------------------------------------------------------------
// The lamps

void ShootLeds()
{
    g_context = QStringLiteral("leds");
    const struct {
        TzLed::LedColorType colour;
        const char* name;
    } colours[] = {{TzLed::lctRed, "red"},         {TzLed::lctBlue, "blue"},   {TzLed::lctGreen, "green"},
                   {TzLed::lctyellow, "yellow"},   {TzLed::lctMangenta, "magenta"}, {TzLed::lctGrey, "grey"},
                   {TzLed::lctCyan, "cyan"},       {TzLed::lctWhite, "white"}, {TzLed::lctUser, "user"}};
    const int sizes[] = {11, 17};
    const int zoom = 4;
    const int cell = 17 * zoom + 16;
    const int textWidth = 330;
    const int rowHeight = 17 * zoom + 12;
    const QColor ground = SkinArt::BodyColor();

    // A lamp paints its parent's window colour around itself: it sits on
    // the panel body here, as it does on the panels.
    QWidget holder;
    {
        QPalette pal = holder.palette();
        pal.setColor(QPalette::Window, ground);
        holder.setPalette(pal);
    }
    holder.resize(17, 17);
    auto lamp = [&holder](TzLed::LedColorType colour, int side, bool lit) {
        auto* led = new TzLed(&holder);
        led->setGeometry(0, 0, side, side);
        led->SetLEDColor(colour);
        led->SetEnabled(lit);
        QImage img = led->grab().toImage().convertToFormat(QImage::Format_RGB32);
        delete led;
        return img;
    };
    // Relative luminance contrast of two pixels (1 = none, 21 = black on white).
    auto luminance = [](QRgb c) {
        auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    };
    auto contrast = [&luminance](QRgb a, QRgb b) {
        double la = luminance(a), lb = luminance(b);
        if (la < lb)
            std::swap(la, lb);
        return (la + 0.05) / (lb + 0.05);
    };
    // The mean colour of the glass: the disc inside the lamp's rim.
    auto glassColour = [](const QImage& img) {
        const double c = (img.width() - 1) / 2.0, r = img.width() / 2.0 - 3.0;
        double sum[3] = {0, 0, 0};
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((x - c) * (x - c) + (y - c) * (y - c) <= r * r) {
                    const QRgb px = img.pixel(x, y);
                    sum[0] += qRed(px);
                    sum[1] += qGreen(px);
                    sum[2] += qBlue(px);
                    ++n;
                }
        return n ? qRgb(int(std::lround(sum[0] / n)), int(std::lround(sum[1] / n)), int(std::lround(sum[2] / n)))
                 : qRgb(0, 0, 0);
    };
    auto rgb = [](QRgb c) { return QStringLiteral("%1,%2,%3").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)); };

    const int rows = int(std::size(colours));
    QImage sheet(textWidth + 4 * cell + 8, 28 + rows * rowHeight, QImage::Format_RGB32);
    sheet.fill(ground);
    QPainter p(&sheet);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(SkinArt::LabelColor());
    const char* heads[] = {"11 x 11 lit", "11 x 11 dark", "17 x 17 lit", "17 x 17 dark"};
    for (int k = 0; k < 4; ++k)
        p.drawText(QRect(textWidth + k * cell, 4, cell, 18), Qt::AlignLeft | Qt::AlignVCenter, QLatin1String(heads[k]));
    p.drawText(QRect(8, 4, textWidth - 8, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("colour: lit / dark mean of the glass, contrast (x %1)").arg(zoom));
    for (int r = 0; r < rows; ++r) {
        const int y = 28 + r * rowHeight;
        QStringList lines{QString::fromLatin1(colours[r].name)};
        int k = 0;
        for (int side : sizes) {
            const QImage on = lamp(colours[r].colour, side, true);
            const QImage off = lamp(colours[r].colour, side, false);
            const QRgb a = glassColour(on), b = glassColour(off);
            lines << QStringLiteral("%1: %2 / %3, %4:1").arg(side).arg(rgb(a), rgb(b)).arg(contrast(a, b), 0, 'f', 2);
            for (const QImage* img : {&on, &off}) {
                const QImage big = img->scaled(img->size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                p.drawImage(textWidth + k * cell, y, big);
                ++k;
            }
        }
        p.drawText(QRect(8, y, textWidth - 8, 17 * zoom), Qt::AlignLeft | Qt::AlignVCenter, lines.join(QLatin1Char('\n')));
    }
    p.end();
    Save(sheet, QStringLiteral("leds.png"));
}

// ---------------------------------------------------------------------------
// Message box and the framework's dialogs

void ShootMessageBoxes()
{
    g_context = QStringLiteral("message-box");
    // Headings and messages the suite gives the box.
    const QStringList headings{
        QStringLiteral("You have attempted to open the device setup screen."),
        QStringLiteral("You have attempted to set the device serial number."),
        QStringLiteral("The attached device is not of the correct type."),
        QStringLiteral("The settings have not been sent to the unit."),
        QStringLiteral("You have attempted to upload new firmware."),
    };
    const QString longestMessage = QStringLiteral(
        "Old firmware has been detected.  Please visit the Quarvel website for an update which allows full "
        "functionality.");

    struct Box {
        const char* file;
        QString heading;
        QString message;
        qint32 flags;
    };
    TMessageFrm probe;
    QString widest = headings.first();
    for (const QString& h : headings)
        if (probe.Label1->fontMetrics().horizontalAdvance(h) > probe.Label1->fontMetrics().horizontalAdvance(widest))
            widest = h;
    const Box boxes[] = {
        {"message-box-long-heading.png", widest, longestMessage, TMessageFrm::mfExclamation | TMessageFrm::mfOK},
        {"message-box-wrong-device.png", QStringLiteral("The attached device is not of the correct type."),
         QStringLiteral("Click 'OK' to return to the Launcher and re-discover devices."), 17},
        {"message-box-question.png", QStringLiteral("Upload Connection Type"),
         QStringLiteral("Are you using a USB-to-Serial adaptor for this upload?"), 50},
    };
    for (const Box& b : boxes) {
        TMessageFrm box;
        const QString file = QLatin1String(b.file);
        g_nextModal = [file](QWidget* w) {
            Save(w, file);
            CloseModal(w);
        };
        box.Execute(b.heading, b.message, b.flags);
    }
}

void ShootDialogs()
{
    g_context = QStringLiteral("dialogs");
    // The serial settings dialog over a machine with a few ports, set to a
    // long line setting.
    qputenv("VOK_COMPORTS", "COM1=/dev/null;COM3=/dev/null;COM12=/dev/null");
    {
        TCommSettingsDlg dlg;
        dlg.cbComPort->setCurrentIndex(dlg.cbComPort->findText(QStringLiteral("COM12")));
        dlg.cbBaudRate->setCurrentIndex(int(br115200) - 1);
        dlg.cbDataBits->setCurrentIndex(int(db8BITS));
        dlg.cbParity->setCurrentIndex(int(ptNONE));
        dlg.cbStopBits->setCurrentIndex(0);
        dlg.show();
        Wait(300);
        Save(&dlg, QStringLiteral("comm-settings.png"));
    }
    qputenv("VOK_COMPORTS", "");

    {
        TLoginFrm dlg;
        dlg.PrepareLogin();
        dlg.show();
        Wait(300);
        Save(&dlg, QStringLiteral("login.png"));
        dlg.hide();
        dlg.PrepareChangeLogin();
        dlg.show();
        Wait(300);
        Save(&dlg, QStringLiteral("login-change.png"));
    }
}

// ---------------------------------------------------------------------------
// The debug window: the log's time stamps set to one time, the last lines
// in view; and once more scrolled sideways by a few characters, as far as
// the log goes.

void ShootDebugWindow(QWidget* debug, const QString& name, bool sideways)
{
    if (!debug) {
        Fail(name + QStringLiteral(": no debug window"));
        return;
    }
    auto* memo = debug->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    if (memo) {
        static const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d"),
                                              QRegularExpression::MultilineOption);
        QString text = memo->toPlainText();
        text.replace(stamp, QStringLiteral("12:34:56.789"));
        memo->setPlainText(text);
        memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
        memo->horizontalScrollBar()->setValue(0);
    }
    Save(debug, name + QStringLiteral(".png"));
    if (sideways && memo) {
        if (memo->horizontalScrollBar()->maximum() > 0) {
            memo->horizontalScrollBar()->setValue(qMin(memo->horizontalScrollBar()->maximum(), 60));
            Save(debug, name + QStringLiteral("-scrolled.png"));
        } else {
            Note(name + QStringLiteral(": the log does not scroll sideways"));
        }
    }
}

// ---------------------------------------------------------------------------
// The launcher and its device dialog

struct ListedDevice {
    const char* port;
    const char* id;
    const char* serialNo;
    const char* description;
};

// The longest texts the suite knows: the plug-ins' default descriptions, a
// description of the full 25 characters, serial port texts at the highest
// rate and network addresses.
const ListedDevice kDevices[] = {
    {"COM12:115200,8,N,1", "LX-190", "001900", "Sample Rate Converter"},
    {"COM3:19200,8,E,1", "LX-160", "001600", "Delay Synchroniser"},
    {"COM4:38400,8,N,1", "LX-270", "002700", "Tone Generator"},
    {"COM5:19200,8,E,1", "LX-280", "002800", "Profanity Delay"},
    {"COM6:19200,8,E,1", "K1-MIXER", "QV0012345", "K1-MIXER"},
    {"LAN1:192.168.100.200", "LX-210", "D-0042", "OB Truck 2 Master Decoder"},
    {"LAN2:10.0.0.7", "PV-3210", "M-77", "Studio 3 Picture Monitor"},
};

QString ModulesDir()
{
    const QString dir = qEnvironmentVariable("VOK_MODULES_DIR");
    return dir.isEmpty() ? QStringLiteral(VOK_LOOK_MODULES_DIR) : dir;
}

// The launcher's first three rows opened in turn, each against its simulated
// unit: each further panel opens a step down and right of the one before.
void ShootPanelsInTurn(TVokLauncherFrm* launcher)
{
    g_context = QStringLiteral("launcher-panels");
    struct RowUnit {
        int com;
        const char* model;
    };
    const RowUnit rowUnits[] = {{12, "lx190"}, {3, "lx160"}, {4, "lx270"}};
    std::vector<std::unique_ptr<PtyPort>> ptys;
    std::vector<std::unique_ptr<SimUnit>> units;
    for (const RowUnit& r : rowUnits) {
        auto& pty = ptys.emplace_back(std::make_unique<PtyPort>());
        pty->registerAsCom(r.com);
        auto& u = units.emplace_back(SimModels::create(QLatin1String(r.model), {}));
        if (u && pty->isLinked())
            u->attach(pty.get());
    }
    QList<QWidget*> opened{launcher};
    for (int n = 1; n <= 3; ++n) {
        QLabel* row = launcher->findChild<QLabel*>(QStringLiteral("lblDevice%1").arg(n));
        if (!row) {
            Fail(QStringLiteral("launcher-panels-cascade.png: no row %1").arg(n));
            break;
        }
        QMouseEvent press(QEvent::MouseButtonPress, row->rect().center(), row->mapToGlobal(row->rect().center()),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, row->rect().center(), row->mapToGlobal(row->rect().center()),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(row, &press);
        QCoreApplication::sendEvent(row, &release);
        Wait(300);
        opened << launcher->RowPanel(n).data();
    }
    Wait(2000);
    if (opened.size() == 4 && !opened.contains(nullptr))
        Save(Together(opened), QStringLiteral("launcher-panels-cascade.png"));
    else
        Fail(QStringLiteral("launcher-panels-cascade.png: the rows did not open three panels"));
    for (int n = 1; n <= 3; ++n)
        if (QPointer<QWidget> panel = launcher->RowPanel(n))
            panel->close();
    Wait(500);
    units.clear();
    for (const RowUnit& r : rowUnits)
        PtyPort::removeComPortEnvironment(r.com);
}

void ShootLauncher()
{
    g_context = QStringLiteral("launcher");
    const QString work = QDir::tempPath() + QStringLiteral("/vok-look-shots");
    QDir(work).removeRecursively();
    QDir().mkpath(work + QStringLiteral("/ini"));
    const QString list = work + QStringLiteral("/ini/vok.ini");
    {
        TIniFile ini(list);
        int i = 0;
        for (const ListedDevice& d : kDevices) {
            const QString section = QStringLiteral("Device%1").arg(i++);
            ini.WriteString(section, "Port", QLatin1String(d.port));
            ini.WriteString(section, "ID", QLatin1String(d.id));
            ini.WriteString(section, "SerialNo", QLatin1String(d.serialNo));
            ini.WriteString(QStringLiteral("%1->SN:%2").arg(QLatin1String(d.id), QLatin1String(d.serialNo)),
                            "Description", QLatin1String(d.description));
        }
    }

    auto launcher = std::make_unique<TVokLauncherFrm>();
    launcher->SetDeviceListPath(list);
    launcher->ModulesFolder = ModulesDir();
    launcher->LoadModules();
    launcher->show();
    Wait(400);
    Save(launcher.get(), QStringLiteral("launcher.png"));

    ShootPanelsInTurn(launcher.get());

    // The device dialog's run finds one simulated unit on a serial port (no
    // network is probed) and says it saved the list; then the dialog is
    // given the devices above as its rows.
    g_context = QStringLiteral("device-dialog");
    TDeviceDlg* dlg = launcher->DeviceDialog();
    TDiscoveryTimings t;
    t.LanListen = 100;
    dlg->SetTimings(t);
    const int com = 12;
    PtyPort pty;
    pty.registerAsCom(com);
    std::unique_ptr<SimUnit> unit(SimModels::create(QStringLiteral("lx190"), {}));
    if (unit && pty.isLinked())
        unit->attach(&pty);
    else
        Note(QStringLiteral("no simulated unit for the device dialog's run"));
    dlg->PortListSource = [com](QList<QPair<QString, QString>>& values) {
        values = {{QStringLiteral("/dev/ttyS0"), QStringLiteral("COM%1").arg(com)}};
        return true;
    };
    dlg->InterfaceSource = [] { return QList<TNetInterface>(); };
    bool saidSaved = false;
    g_nextModal = [&saidSaved](QWidget* w) {
        Save(w, QStringLiteral("message-box-device-list-saved.png"));
        CloseModal(w);
        saidSaved = true;
    };
    dlg->show();
    if (!WaitFor([&saidSaved] { return saidSaved; }, 10000)) {
        g_nextModal = nullptr;
        Note(QStringLiteral("the device dialog's empty run showed no message box"));
    }
    Wait(200);
    dlg->ClearDeviceTable();
    for (const ListedDevice& d : kDevices)
        dlg->AppendRow(QLatin1String(d.port), QLatin1String(d.id), QLatin1String(d.serialNo),
                       QLatin1String(d.description));
    dlg->SelectRow(0);
    Wait(400);
    Save(dlg, QStringLiteral("device-dialog.png"));

    dlg->EditDevice1Click();
    Wait(300);
    Save(dlg, QStringLiteral("device-dialog-edit.png"));
    dlg->cbProduct->showPopup();
    Wait(400);
    QWidget* popup = dlg->cbProduct->view() ? dlg->cbProduct->view()->window() : nullptr;
    if (popup && popup != dlg && popup->isVisible())
        Save(Together({dlg, popup}), QStringLiteral("device-dialog-product-list.png"));
    else
        Fail(QStringLiteral("device-dialog-product-list.png: the product list did not drop down"));
    dlg->cbProduct->hidePopup();
    dlg->CancelBtnClick();
    Wait(100);

    // Its debug window, with the run's lines.
    dlg->Debug1Click();
    Wait(300);
    ShootDebugWindow(dlg->DebugForm(), QStringLiteral("debug-window-device-list"), false);

    dlg->ListChanged = false;
    dlg->DiscoveryRan = false;
    dlg->CloseBtnClick();
    Wait(200);


    unit.reset();
    PtyPort::removeComPortEnvironment(com);
    launcher.reset();
    Wait(200);
}

// ---------------------------------------------------------------------------
// The serial panels

struct PanelView {
    const char* suffix;   // appended to the panel's file name
    const char* action;   // a menu action to trigger first, or null
    const char* tab;      // a tab to bring to the front first, or null
};

struct PanelSpec {
    const char* file;       // base name of the pictures
    const char* plugin;     // file in the plug-in folder
    const char* model;      // simulated unit
    int com;
    const char* deviceName; // as the launcher names a new device of the model
    QList<PanelView> views;
    const char* debugName;  // debug window picture (base name)
    bool debugSideways;
};

bool ShowTab(QWidget* panel, const QString& text)
{
    for (QTabWidget* tabs : panel->findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == text) {
                // A page inside another page shows only with its parent.
                for (QWidget* w = tabs->parentWidget(); w && w != panel; w = w->parentWidget()) {
                    if (auto* outer = qobject_cast<QTabWidget*>(w)) {
                        for (int j = 0; j < outer->count(); ++j)
                            if (outer->widget(j)->isAncestorOf(tabs))
                                outer->setCurrentIndex(j);
                    }
                }
                tabs->setCurrentIndex(i);
                return true;
            }
        }
    }
    return false;
}

void ShootPanel(const PanelSpec& spec)
{
    g_context = QLatin1String(spec.file);
    QLibrary lib(ModulesDir() + QLatin1Char('/') + QLatin1String(spec.plugin));
    if (!lib.load()) {
        Fail(QStringLiteral("%1: %2").arg(QLatin1String(spec.plugin), lib.errorString()));
        return;
    }
    auto create = reinterpret_cast<VokDLLCreateFormProc>(lib.resolve(kVokCreateFormExport));
    if (!create) {
        Fail(QStringLiteral("%1: no %2").arg(QLatin1String(spec.plugin), QLatin1String(kVokCreateFormExport)));
        return;
    }

    auto pty = std::make_unique<PtyPort>();
    if (!pty->isLinked()) {
        Fail(QStringLiteral("%1: no pseudo-terminal: %2").arg(QLatin1String(spec.file), pty->errorString()));
        return;
    }
    pty->registerAsCom(spec.com);
    std::unique_ptr<SimUnit> unit(SimModels::create(QLatin1String(spec.model), {}));
    if (!unit) {
        Fail(QStringLiteral("%1: no simulated unit %2").arg(QLatin1String(spec.file), QLatin1String(spec.model)));
        return;
    }
    unit->attach(pty.get());

    QPointer<QWidget> panel = create(qApp, false);
    if (!panel) {
        Fail(QStringLiteral("%1: the plug-in made no panel").arg(QLatin1String(spec.file)));
        return;
    }
    // As the launcher opens a panel.
    panel->show();
    QMetaObject::invokeMethod(panel, "SetDeviceName", Qt::DirectConnection,
                              Q_ARG(QString, QLatin1String(spec.deviceName)));
    QMetaObject::invokeMethod(panel, "SetAddressAndConnect", Qt::DirectConnection,
                              Q_ARG(QString, QStringLiteral("COM%1:19200,8,E,1").arg(spec.com)));
    // Identified and polled a few times: the controls show the unit's values.
    if (!WaitFor([&] { return !panel || unit->countReceived("SRQ:") >= 3; }, 20000))
        Note(QStringLiteral("%1: the panel did not poll its unit in time").arg(QLatin1String(spec.file)));
    if (!panel) {
        Fail(QStringLiteral("%1: the panel closed itself").arg(QLatin1String(spec.file)));
        return;
    }
    Wait(800);

    for (const PanelView& v : spec.views) {
        if (v.action) {
            auto* action = panel->findChild<QAction*>(QLatin1String(v.action));
            if (!action) {
                Fail(QStringLiteral("%1: no action %2").arg(QLatin1String(spec.file), QLatin1String(v.action)));
                continue;
            }
            action->trigger();
        }
        if (v.tab && !ShowTab(panel, QLatin1String(v.tab))) {
            Fail(QStringLiteral("%1: no tab \"%2\"").arg(QLatin1String(spec.file), QLatin1String(v.tab)));
            continue;
        }
        Wait(v.action || v.tab ? 1200 : 200);
        if (!panel)
            break;
        Save(panel, QLatin1String(spec.file) + QLatin1String(v.suffix) + QStringLiteral(".png"));
    }

    if (panel && spec.debugName) {
        if (auto* debug1 = panel->findChild<QAction*>(QStringLiteral("Debug1"))) {
            debug1->trigger();
            Wait(1500);
            QWidget* debug = panel ? panel->findChild<QWidget*>(QStringLiteral("DebugFrm")) : nullptr;
            ShootDebugWindow(debug, QLatin1String(spec.debugName), spec.debugSideways);
        } else {
            Fail(QStringLiteral("%1: no Debug1 action").arg(QLatin1String(spec.file)));
        }
    }

    delete panel;
    Wait(200);
    unit.reset();
    pty.reset();
    PtyPort::removeComPortEnvironment(spec.com);
    Wait(100);
    // The library stays loaded: nothing of its code may run after an unload.
}

void ShootPanels()
{
    const PanelSpec panels[] = {
        {"lx160", "LX160.vok", "lx160", 11, "Delay Synchroniser",
         {{"", nullptr, nullptr}, {"-settings", "Settings1", nullptr}, {"-info", "DeviceInformation1", nullptr}},
         "debug-window", true},
        {"lx190", "LX190.vok", "lx190", 12, "Sample Rate Converter",
         {{"", nullptr, nullptr}, {"-info", "DeviceInformation1", nullptr}}, "debug-window-lx190", true},
        {"lx270", "LX270.vok", "lx270", 13, "Tone Generator",
         {{"", nullptr, "Control"}, {"-user-sequence", nullptr, "User Sequence"}, {"-misc", nullptr, "Misc"}},
         "debug-window-lx270", true},
        {"lx280", "LX280.vok", "lx280", 14, "Profanity Delay",
         {{"", nullptr, nullptr}, {"-basic", "Controls1", nullptr}, {"-info", "DeviceInformation1", nullptr}},
         "debug-window-lx280", true},
        {"k1", "K1Mixer.vok", "k1", 15, "K1-MIXER",
         {{"", nullptr, "Channel Configuration"},
          {"-channel-2", nullptr, "Channel 2"},
          {"-monitor", nullptr, "Monitor Configuration"},
          {"-info", nullptr, "Info && Updates"}},
         "debug-window-k1", true},
    };
    for (const PanelSpec& spec : panels)
        ShootPanel(spec);
}

} // namespace

int main(int argc, char** argv)
{
    // No discovery run may reach a real port or network.
    qputenv("VOK_COMPORTS", "");
    qputenv("VOK_NET_INTERFACES", "");
    QApplication app(argc, argv);
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    if (!QDir().mkpath(g_out)) {
        Note(QStringLiteral("cannot make %1").arg(g_out));
        return 2;
    }
    WatchModals();

    ShootLeds();
    ShootMessageBoxes();
    ShootDialogs();
    ShootLauncher();
    ShootPanels();

    Note(QStringLiteral("%1 pictures in %2").arg(g_written).arg(QFileInfo(g_out).absoluteFilePath()));
    if (!g_failures.isEmpty()) {
        Note(QStringLiteral("%1 failed:\n  %2").arg(g_failures.size()).arg(g_failures.join(QStringLiteral("\n  "))));
        return 1;
    }
    return 0;
}
