#pragma once
// The settings pages of the HVK-31 panel, children of its ParamPanel: the
// Standard Settings, Meter Select, JP2 Jumper Function and User Set Names
// pages, the three telephone-interface (TI) pages of the viewed TI bank and
// the disconnect-tone (DT) page of the viewed DT bank. The parts are named
// as their objectNames; the panel builds them, fills them from the parameter
// records and turns the user's changes into edited values.
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QWidget;
class TPanelClickLabel;
class TzcFancyButton;

struct Hvk31Pages {
    // The page panels and the background picture moved into the page on show.
    QWidget* StandardSettingsPanel = nullptr;
    QWidget* MeterSelectPanel = nullptr;
    QWidget* JumperFunctionPanel = nullptr;
    QWidget* CurrentTISettingsPanel = nullptr;
    QWidget* CurrentTIRegisterSettingsPanel = nullptr;
    QWidget* CurrentTIPage3Panel = nullptr;
    QWidget* DisconnectToneSettingsPanel = nullptr;
    QWidget* UserSetNamePanel = nullptr;
    QLabel* ParamPanelImage = nullptr;

    // Standard Settings
    QComboBox* cbCountry = nullptr;
    QLabel* CountryCodeModifiedLabel = nullptr;
    TzcFancyButton* Button1 = nullptr;   // Defaults
    QComboBox* cbDTMF = nullptr;
    QSpinBox* seNetCan = nullptr;
    QComboBox* cbCalibReg = nullptr;
    QSpinBox* seAutoRings = nullptr;
    QCheckBox* cbDivertRelay = nullptr;
    QLabel* lblDivertRelay = nullptr;

    // JP2 Jumper Function: cbJumper1 .. cbJumper10
    std::array<QCheckBox*, 10> cbJumper{};

    // Meter Select
    QComboBox* cbMeterSelectTop = nullptr;
    QComboBox* cbMeterSelectBottom = nullptr;
    QComboBox* cbMeterSelectSecondary = nullptr;

    // User Set Names: edtUserSetName1 .. edtUserSetName6
    std::array<QLineEdit*, 6> edtUserSetName{};

    // Current TI Settings
    QLabel* CurrentTISettingsCaption = nullptr;
    QComboBox* cbDisconnectType = nullptr;
    QComboBox* cbTable = nullptr;
    QComboBox* cbEntry = nullptr;
    QComboBox* cbSet = nullptr;
    QSpinBox* seDisconnectMin = nullptr;
    QSpinBox* seDisconnectMax = nullptr;
    QLineEdit* edtTelephoneOverload = nullptr;
    QLineEdit* edtTelephoneRXOverload = nullptr;
    QSpinBox* seTelephoneGainIn = nullptr;
    QSpinBox* seTelephoneGainOut = nullptr;
    TPanelClickLabel* lblCurrentTISettings = nullptr;

    // Advanced (register) page; lblR[k] / edtR[k] are lblRk / edtRk (bit k).
    QLabel* CurrentTIRegisterSettingsCaption = nullptr;
    QComboBox* cbSelectRegister = nullptr;
    std::array<QLabel*, 8> lblR{};
    std::array<QLineEdit*, 8> edtR{};
    QComboBox* cbAdaptionDifferential = nullptr;
    QComboBox* cbAdaptionResponse = nullptr;
    QLabel* lblAdaption1 = nullptr;
    QLabel* lblAdaption2 = nullptr;
    TPanelClickLabel* lblAdvancedTISettings = nullptr;

    // Page 3
    QCheckBox* cbReverseMLFuncPolarity = nullptr;
    QCheckBox* cbRemoteLineHoldOverride = nullptr;
    QCheckBox* cbUseLowerNoiseGateThreshold = nullptr;
    TPanelClickLabel* lblPage3TISettings = nullptr;

    // Disconnect Tone Settings
    QLabel* CurrentDTSettingsCaption = nullptr;
    QComboBox* cbToneType = nullptr;
    QListWidget* ToneFrequencyListBox = nullptr;
    QLineEdit* edtCadencePattern1High = nullptr;
    QLineEdit* edtCadencePattern1Low = nullptr;
    QLabel* lblParam201 = nullptr;
    QLineEdit* edtCadencePattern2High = nullptr;
    QLineEdit* edtCadencePattern2Low = nullptr;
    QLineEdit* edtCyclesTransform = nullptr;
    QLineEdit* edtCoefficientTone1 = nullptr;
    QLineEdit* edtCoefficientTone2 = nullptr;
    QSpinBox* seThresholdLevel = nullptr;
};
