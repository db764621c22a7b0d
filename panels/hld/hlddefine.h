#pragma once
// The Define Protocols page: one protocol of the library at a time in edit
// fields grouped as the record groups them, a flag editor for its word, and
// "SaveAs" that stores the edited protocol as a new one at the end of the
// library. Protocol learning shows its progress here as well (its panel
// parts live on this page; the learning itself is the form's).
#include "panels/hld/hldrecords.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QComboBox;
class QProgressBar;
class QWidget;
class TXiButton;

// An edit field as a number: only the first three characters count, spaces
// are skipped, any other character but a digit is a failure (0..999).
std::optional<int> ParseFieldNumber(const QString& text);
// The last `digits` decimal digits of the value, without leading zeros.
QString NumberToText(int value, int digits);
// "0x" and the last digits in upper-case hexadecimal: 1, 3 or 4 digits, 2 for any other count.
QString FlagsToText(int value, int digits);

// The flag editor's fourteen boxes, by flag bit (bit 0 "Invert Data" ..
// bit 13 "Append CheckSum").
struct FlagEditor {
    std::array<bool, 14> checked{};
    std::array<bool, 14> enabled{};
};
// The boxes for a flag word: "Invert Data" only for a device id of up to 8
// bits, "Dev && Code Paired" only with "Invert Data" or "Use Toggle Bit",
// "Even Parity" not together with "Odd Parity".
FlagEditor OpenFlagEditor(quint16 flags, int deviceDataSize);
// A click on the box of that bit (its new state already in `checked`).
void FlagBoxClicked(FlagEditor& editor, int bit);
quint16 FlagEditorWord(const FlagEditor& editor);

// Why a name cannot become a new protocol (empty when it can): an empty
// name, one the library lists already (in any case: both would share one
// section of the file, and the numbers of the protocols behind it would
// shift on the next load), or one the file cannot hold as a section name.
QString ProtocolNameRefusal(const QString& name, const QStringList& names);

class HldProtocolPage : public QObject {
    Q_OBJECT
public:
    struct Library {
        QList<IrProtocol>* protocols;
        QStringList* names;
        std::function<QString()> filePath;
    };
    HldProtocolPage(QWidget* page, const Library& library);

    // The library was (re)loaded: the selector lists it, item 0 shown.
    void ProtocolsLoaded();
    // The page became active: the selected protocol is shown afresh.
    void PageEntered();
    void ShowProtocol(const IrProtocol& protocol);

    const IrProtocol& working() const { return m_work; }
    bool edited() const { return m_edited; }
    int changeSet() const { return m_changes; }

    QComboBox* PE_ProtocolSel;
    QLineEdit* PE_EditName;
    QLineEdit* PE_FlagValue;
    TXiButton* PE_EditFlagBtn;
    TXiButton* PE_SaveAsBtn;
    TXiButton* PE_SaveBtn;
    QGroupBox* PE_Panel;
    QLabel* TBP_Label;
    QLineEdit* TBP;
    QLineEdit* RP1;
    QLabel* RS_Label;
    std::array<QLineEdit*, 12> RS{};
    QGroupBox* PE_EditFlagBox;
    std::array<QCheckBox*, 14> FlagBox{};   // by flag bit
    TXiButton* EF_SaveBtn;
    TXiButton* EF_CancelBtn;
    QGroupBox* PE_LearnPanel;
    QProgressBar* PE_LearnBar;
    QLabel* PE_lblLearn;
    TXiButton* PE_AcceptBtn;
    TXiButton* PE_CancelBtn;

signals:
    // A new protocol was appended to the library (and written to the file).
    void protocolAppended(const QString& name);
    // Nothing was stored (a name refused, the file not written); the text says why.
    void nameRefused(const QString& why);

public slots:
    void PE_ProtocolSelChange();
    void PE_EditFlagBtnClick();
    void EF_CBClick(int bit);
    void EF_SaveBtnClick();
    void EF_CancelBtnClick();
    void PE_SaveAsBtnClick();
    void PE_SaveBtnClick();

private:
    struct Group {
        int bit;
        QList<QLineEdit*> fields;   // read by the exit handler
        QList<quint16*> values;     // into the working protocol, field by field
        QList<int> digits;
    };
    void build(QWidget* page);
    void groupChanged(int bit);
    void groupExit(int bit);
    void ShowProtocolFields();
    void ShowFlagDependentFields();
    void MarkProtocolEdited();
    void bindValues();
    FlagEditor editorFromBoxes() const;

    Library m_lib;
    IrProtocol m_work;
    bool m_edited = false;
    int m_changes = 0;
    QList<Group> m_groups;
};
