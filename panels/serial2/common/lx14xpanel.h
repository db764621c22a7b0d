#pragma once
// The one base of the LX-140 delay and LX-150 mixer panels, twins with the
// same two input pairs, sync section, monitor output, special options and
// local or serial control. On the family's form (pages, Misc page, link) it
// holds the status lamps both units report, the settings mirror with its debounced
// control mode, the setup enabling, and the source, sync, sample-rate,
// monitor and option commands. Each panel adds its own fields and steps
// through the hooks below (the LX-140 its delays, the LX-150 its matrix and
// gains).
//
// The settings reply is mirrored change by change: a field reaches its
// control only when the unit reports a text other than the one applied last.
// The control mode is debounced: a new mode is taken from the second reply
// in a row that shows it, and while a change is pending the fields a panel
// names (heldWhilePending) are not taken. A decimal field that is no number
// leaves its control as it was; the rest of the reply applies. Controls set
// from the unit's replies send nothing.
#include "panels/serial2/common/lxfamilypanel.h"

#include <QImage>

#include <optional>
#include <vector>

class QComboBox;
class TdxfCheckBox;
class TzLed;

class TLX14xFrm : public TLxFamilyFrm {
    Q_OBJECT
public:
    // The settings fields both units report (columns counted from 1).
    enum BaseField {
        SourceMain,   // 5-6, decimal
        SourceAux,    // 8-9
        SyncMode,     // 11-12
        ControlMode,  // 14-15: 0 local, 1 serial
        SampleRate,   // 17-18
        Monitor,      // 20-21
        SyncSource,   // 23-24
        Options,      // 26-27, hexadecimal: bit 0 stereo, bit 1 monitor -12 dB
        kBaseFieldCount
    };
    struct FieldPlace {
        int column;   // from 1
        int width;
    };

    struct Names {
        QString model;          // "LX-140"
        QString modelKey;       // "LX140"
        QString version;
        QString formName;       // "LX140Frm"
        QString firmwarePrefix; // "X14"
        // The four check-box glyph holders: ticked, empty, ticked disabled,
        // empty disabled.
        QStringList glyphNames;
        QString syncSourceInputs[2];   // the first two sync sources
        // The panel's settings fields after the base ones, in order.
        std::vector<FieldPlace> extraFields;
    };

    TLX14xFrm(QWidget* owner, bool factory, const Names& names, EngineClock* clock);
    ~TLX14xFrm() override;

    // What the settings mirror holds.
    const QString& received(int field) const { return m_received.at(size_t(field)); }
    const QString& shown(int field) const { return m_shown.at(size_t(field)); }
    bool serialModeChangePending() const { return m_pending; }
    bool forceRefresh() const { return m_forceRefresh; }
    int optionBits() const { return m_optionBits; }
    static bool LampLit(const TzLed* lamp);
    // A field of decimal digits (nullopt for anything else), or of
    // hexadecimal digits of either case.
    static std::optional<int> Decimal(const QString& text);
    static std::optional<int> Hex(const QString& text);
    // The text of a value that has none (a conversion without a result).
    static QString NoValue();

    // Status page.
    TzLed* stLedMainLocked;
    TzLed* stLedAuxLocked;
    TzLed* stLedSyncSource;
    TzLed* stledSerialMode;
    TzLed* stledProgram1L;
    TzLed* stledProgram1R;
    TzLed* stledProgram2L;
    TzLed* stledProgram2R;

    // Unit Setup page.
    QComboBox* ComboBox1;
    TdxfCheckBox* CheckBox17;
    TdxfCheckBox* CheckBox18;

public slots:
    // Replies.
    virtual void DecodeStatus(const QString& line) = 0;
    void DecodeSettings(const QString& line);
    void ShowSettings();
    void EnableSetupControls();
    void DisableSetupControls();
    void UpdateCheckBoxGlyphs();
    void SetCheckBoxGlyphs(TdxfCheckBox* box, bool enabled);

    // The user's changes.
    void SourceMainComboChange(QComboBox* box) override;
    virtual void CheckBox17Click(TdxfCheckBox* box);

protected:
    // Fields not taken while a control-mode change is pending.
    virtual bool heldWhilePending(int /*field*/) const { return false; }
    // After a reply's fields were taken, before they are applied.
    virtual void settingsTaken() {}
    // ShowSettings' steps of the panel's own: after a control mode of 0 or 1
    // was applied; after the three source and sync-mode steps (auxChanged:
    // the source of pair 3/4 changed); after the sample rate was applied;
    // after stereo was switched by the unit.
    virtual void controlModeApplied(bool /*serial*/) {}
    virtual void sourcesApplied(bool /*auxChanged*/) {}
    virtual void sampleRateApplied() {}
    virtual void stereoApplied(bool /*on*/) {}
    // Enables or disables the setup controls that follow the control mode;
    // a panel adds its own after the base ones.
    virtual void enableSetup(bool on);
    // The check boxes whose glyphs follow their enabled state.
    virtual QList<TdxfCheckBox*> glyphBoxes() const { return {CheckBox17, CheckBox18}; }

    // Status reply parts: the three locks (columns 5-6, 8-9, 11-12) with the
    // sample-rate list's enabling that follows them, and a presence byte.
    void DecodeLocks(const QString& line);
    void ShowPresence(int byte);
    // A field of a reply line; empty when the line is too short for it.
    static QString FieldText(const QString& line, int column, int width);

    void setShown(int field, const QString& text) { m_shown[size_t(field)] = text; }
    void setReceived(int field, const QString& text) { m_received[size_t(field)] = text; }
    bool changed(int field) const { return m_received[size_t(field)] != m_shown[size_t(field)]; }
    void apply(int field) { m_shown[size_t(field)] = m_received[size_t(field)]; }
    void setForceRefresh() { m_forceRefresh = true; }

    // Builders for the pages.
    QLabel* caption(QWidget* parent, const QString& text, int x, int y, int w, const char* name = nullptr);
    QLabel* value(QWidget* parent, const char* name, const QString& text, int x, int y, int w);
    TzLed* lamp(QWidget* parent, const char* name, int x, int y, int colour);
    QComboBox* list(QWidget* parent, const char* name, const QStringList& items, const QRect& place);
    TdxfCheckBox* check(QWidget* parent, const char* name, const QString& text, int x, int y);
    // The parts both panels show: the Status page's lock, serial-control and
    // presence lamps and the source and sync texts, from (x, y) on; the setup
    // page's source, sync and option groups.
    void buildStatusCommon(QWidget* page, int x, int y);
    void buildSetupSources(QWidget* page, const QRect& sources, const QRect& sync);
    void buildSetupOptions(QWidget* page, const QRect& place, const QString& title);
    // Once every page is built: the lists' colours, and the setup disabled
    // until the unit shows serial control.
    void finishPages();

private:
    void buildMenu();
    void installRows();
    void applyOptions(int bits);
    void rebuildMonitorList(bool stereo);
    void makeGlyphs(const QStringList& names);

    std::vector<FieldPlace> m_places;
    std::vector<QString> m_received;
    std::vector<QString> m_shown;
    bool m_pending = false;
    bool m_forceRefresh = true;
    int m_optionBits = 0;
    QImage m_glyph[4];
};
