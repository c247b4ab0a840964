// The burn dialog's window, "Tarn CD Burning": it shows the controls the burn dialog's logic hands it and
// passes every click, tick, selection and path edit back as an event. It decides nothing itself: Close,
// Cancel, Escape and the close box only ask the logic to end the dialog.
#pragma once

#include "burn/dialog/BurnDialogControls.h"
#include "burn/dialog/BurnDialogEvents.h"

#include <QDialog>
#include <QRect>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;

class CBurnDialogWindow : public QDialog {
    Q_OBJECT
public:
    using EventSink = std::function<void(burn::BurnDialogEvent)>;
    // Picks the disk path: gives the chosen entries and the folder the picker showed; false when cancelled.
    using Browser = std::function<bool(QWidget* parent, std::vector<std::string>& items, std::string& folder)>;

    // The controls are made with the resource's texts and ids; each widget is named "control<id>".
    CBurnDialogWindow(EventSink sink, Browser browse, QWidget* parent = nullptr);
    ~CBurnDialogWindow() override;

    // Shows the values, texts and enabled states.
    void Apply(const burn::BurnDialogControls& controls);

    // The widget of a control id; null for an id the window does not have.
    QWidget* Control(int id) const;

public slots:
    void reject() override;
    void accept() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Post(burn::BurnDialogEvent::Kind kind, int control = 0, int code = 0, std::string text = {});
    void OnBrowse();
    QCheckBox* AddCheck(int id, const char* text, int x, int y, int w, int h);
    QLabel* AddLabel(int id, const char* text, int x, int y, int w, int h, Qt::Alignment alignment);
    QPushButton* AddButton(int id, const char* text, int x, int y, int w, int h);
    void Place(QWidget* widget, int id, int x, int y, int w, int h);

    EventSink m_sink;
    Browser m_browse;
    // Places every control from its area in dialog units.
    void Arrange();

    // The frames with their areas in dialog units, innermost first.
    std::vector<std::pair<QWidget*, QRect>> m_frames;
    // Every control with its area in dialog units, counted from its frame.
    std::vector<std::pair<QWidget*, QRect>> m_layout;
    std::map<int, QWidget*> m_controls;
    std::map<int, QCheckBox*> m_checks;
    QLabel* m_status = nullptr;
    QTreeWidget* m_studies = nullptr;
    QProgressBar* m_total = nullptr;
    QProgressBar* m_step = nullptr;
    QLineEdit* m_path = nullptr;
    QComboBox* m_compression = nullptr;
    QComboBox* m_report = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_start = nullptr;
    QToolButton* m_browseButton = nullptr;
    // Set while Apply writes into the widgets, so that their change signals are not taken for the user's.
    bool m_applying = false;
};
