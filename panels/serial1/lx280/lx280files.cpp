// The LX-280 play-file lists: the walk through the unit's folders ("GFL:"
// files of a folder, "GDL:" its subfolders), the tick that chooses a file
// ("SSF:" start play, "SDF:" dump play) and the choice kept in X280.Ini.
#include "panels/serial1/lx280/lx280.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/zbiglabel.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "platform/store/inidocument.h"
#include "platform/store/inifile.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

namespace {

const QString kStart = QStringLiteral("StartFile");
const QString kDump = QStringLiteral("DumpFile");
constexpr int kRootRole = Qt::UserRole + 1;

// Writes to the settings file by the LX-280 panels of this process.
quint64 g_settingsWrites = 0;

// A value read back by the profile rules loses surrounding blanks and one
// pair of quotes; quoting such a value keeps it as it was.
QString iniValue(const QString& value)
{
    if (value.isEmpty()) return value;
    const QChar first = value.front(), last = value.back();
    const bool needsQuotes = first.isSpace() || last.isSpace() || first == QLatin1Char('"')
                             || first == QLatin1Char('\'');
    return needsQuotes ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

} // namespace

void TLX280Frm::buildPlayLists()
{
    auto list = [this](QWidget* view, QTreeWidget*& tree, const char* name, const char* column,
                       TzcFancyButton*& ok, const char* okName) {
        auto* heading = NewPlainLabel(QStringLiteral("File List"), view);
        heading->setGeometry(6, 2, 150, 18);
        tree = new QTreeWidget(view);
        tree->setObjectName(QLatin1String(name));
        tree->setGeometry(6, 22, 300, 156);
        tree->setRootIsDecorated(false);
        tree->setColumnCount(2);
        tree->setHeaderLabels({QLatin1String(column), QStringLiteral("Directory")});
        tree->setColumnWidth(0, 115);
        tree->setColumnWidth(1, 160);
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        ok = new TzcFancyButton(view);
        ok->setObjectName(QLatin1String(okName));
        ok->setGeometry(330, 120, 49, 49);
        ok->SetColor(SkinArt::BodyColor());
        ok->SetCaption(QStringLiteral("OK"));
        for (auto look : {TzcFancyButton::lkFocused, TzcFancyButton::lkUp, TzcFancyButton::lkDown})
            ok->SetGlyph(look, buttonGreen);
        ok->SetTextSize(TzcFancyButton::lkUp, TzcTextSize(0, 15, 49, 18));
        ok->SetTextSize(TzcFancyButton::lkFocused, TzcTextSize(0, 15, 49, 18));
        ok->SetTextSize(TzcFancyButton::lkDown, TzcTextSize(1, 16, 49, 18));
        auto* apply = NewPlainLabel(QStringLiteral("Apply"), view);
        apply->setGeometry(330, 170, 49, 13);
        apply->setAlignment(Qt::AlignCenter);
        // Only the user's tick chooses a file; rows ticked by program raise nothing.
        QTreeWidget* t = tree;
        connect(tree, &QTreeWidget::itemChanged, this, [this, t](QTreeWidgetItem* item, int column) {
            if (column == 0 && !m_ticking) listChecked(t, item);
        });
    };
    list(StartPlayPanel, PlayFileListView, "PlayFileListView", "Start Play File", zOk1, "zOk1");
    list(DumpPlayPanel, DumpFileListView, "DumpFileListView", "Dump Play File", zOk2, "zOk2");
    DumpFileListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DumpFileListView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    DumpFileListView->header()->setSectionsClickable(false);
    connect(zOk1, &TzcFancyButton::clicked, this, &TLX280Frm::zOk1Click);
    connect(zOk2, &TzcFancyButton::clicked, this, &TLX280Frm::zOk2Click);
}

QTreeWidget* TLX280Frm::activeList() const { return StartListActive ? PlayFileListView : DumpFileListView; }

void TLX280Frm::StartPlayFile1Click() { openList(true); }
void TLX280Frm::DumpPlayFile1Click() { openList(false); }

void TLX280Frm::openList(bool start)
{
    StartListActive = start;
    m_ticking = true;
    activeList()->clear();
    m_ticking = false;
    RequestRootFileList();
    ShowView(start ? 3 : 4);
}

void TLX280Frm::RequestRootFileList()
{
    // A walk that stopped on a time-out left folders behind: start afresh.
    FolderList.clear();
    m_listProcessTimer->stop();
    WalkAtRoot = true;
    FolderList.append(QString());
    QueueCommand(QStringLiteral("GFL:2_\\"));
}

Verdict TLX280Frm::fileListStep(const QString& line)
{
    FoldersNext = true;
    Verdict verdict = Verdict::Reject;
    if (line.startsWith(QLatin1String("GFL:"))) {
        NameList = SplitNames(line.mid(4));
        QTreeWidget* list = activeList();
        const QString folder = WalkAtRoot ? QStringLiteral("Root") : FolderList.value(0);
        m_ticking = true;
        for (const QString& name : NameList) {
            auto* item = new QTreeWidgetItem({name, folder});
            // The columns are narrow for a long name or a deep folder: what
            // they cut off shows in the tool tip.
            item->setToolTip(0, PlainToolTip(name));
            item->setToolTip(1, PlainToolTip(folder));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
            item->setData(0, kRootRole, WalkAtRoot);
            list->addTopLevelItem(item);
        }
        m_ticking = false;
        verdict = Verdict::Accept;
    }
    m_listProcessTimer->start();
    return verdict;
}

Verdict TLX280Frm::folderListStep(const QString& line)
{
    FoldersNext = false;
    if (!line.startsWith(QLatin1String("GDL:"))) return Verdict::Reject;
    if (WalkAtRoot) FolderList = SplitNames(line.mid(4));   // the root's folders replace the root
    else if (!FolderList.isEmpty()) FolderList.removeFirst();
    WalkAtRoot = false;
    if (!FolderList.isEmpty()) m_listProcessTimer->start();
    else LoadFileSelections();
    return Verdict::Accept;
}

void TLX280Frm::ListProcessTimerTimer()
{
    m_listProcessTimer->stop();
    if (FolderList.isEmpty()) return;
    const QString folder = FolderList.first();
    QueueCommand((FoldersNext ? QStringLiteral("GDL:\\") : QStringLiteral("GFL:2_\\")) + folder);
}

void TLX280Frm::listChecked(QTreeWidget* list, QTreeWidgetItem* item)
{
    const bool start = list == PlayFileListView;
    const QString section = start ? kStart : kDump;
    const bool root = item->data(0, kRootRole).toBool();
    // One file at most is ticked.
    m_ticking = true;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i) != item) list->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    m_ticking = false;
    if (item->checkState(0) != Qt::Checked) {
        writeIni(section, QStringLiteral("Checked"), QStringLiteral("0"));
        return;
    }
    writeIni(section, QStringLiteral("Checked"), QStringLiteral("1"));
    const QString path = root ? QLatin1Char('\\') + item->text(0)
                              : QLatin1Char('\\') + item->text(1) + QLatin1Char('\\') + item->text(0);
    writeIni(section, QStringLiteral("ItemChecked"), QString::number(list->indexOfTopLevelItem(item)));
    LastTickedStart = start;
    if (start) {
        StartFilePath = path;
        QueueCommand(QStringLiteral("SSF:") + StartFilePath);
    } else {
        DumpFilePath = path;
        QueueCommand(QStringLiteral("SDF:") + DumpFilePath);
    }
}

void TLX280Frm::zOk1Click()
{
    ShowView(2);
    writeIni(kStart, QStringLiteral("FileName"), UnitStartFile);
    m_ticking = true;
    PlayFileListView->clear();
    m_ticking = false;
}

void TLX280Frm::zOk2Click()
{
    ShowView(2);
    writeIni(kDump, QStringLiteral("FileName"), UnitDumpFile);
    m_ticking = true;
    DumpFileListView->clear();
    m_ticking = false;
}

void TLX280Frm::FileTimerTimer()
{
    const QString section = LastTickedStart ? kStart : kDump;
    const QString value = LastTickedStart ? UnitStartFile : UnitDumpFile;
    // Neither read nor written every two seconds: written again only when
    // the name or its section changed, or when a panel wrote the file since
    // (another LX-280 panel may have put its own unit's file there).
    if (!m_keptSection.isEmpty() && section == m_keptSection && value == m_keptFileName
        && m_keptAfterWrites == g_settingsWrites)
        return;
    if (!writeIni(section, QStringLiteral("FileName"), value)) return;
    m_keptSection = section;
    m_keptFileName = value;
    m_keptAfterWrites = g_settingsWrites;
}

bool TLX280Frm::writeIni(const QString& section, const QString& key, const QString& value)
{
    TIniFile ini(m_iniPath);
    if (ini.WriteString(section, key, iniValue(value))) {
        ++g_settingsWrites;
        m_iniFailLogged = false;
        return true;
    }
    // Said once, not at every timer tick, until a write succeeds again.
    if (!m_iniFailLogged) LogDebug(QStringLiteral("Cannot write ") + m_iniPath, DeviceEngine::LogEvent);
    m_iniFailLogged = true;
    return false;
}

void TLX280Frm::LoadFileSelections()
{
    const QString section = StartListActive ? kStart : kDump;
    // One read of the file for the three values.
    IniDocument ini;
    ini.load(m_iniPath);
    if (!ini.SectionExists(section) || ini.ReadInteger(section, QStringLiteral("Checked"), 0) != 1) return;
    const int row = ini.ReadInteger(section, QStringLiteral("ItemChecked"), 0);
    const QString fileName = ini.ReadString(section, QStringLiteral("FileName"), QString());
    const QString unitFile = StartListActive ? UnitStartFile : UnitDumpFile;
    QTreeWidget* list = activeList();
    if (unitFile != fileName || row < 0 || row >= list->topLevelItemCount()) return;
    m_ticking = true;
    list->topLevelItem(row)->setCheckState(0, Qt::Checked);
    m_ticking = false;
}
