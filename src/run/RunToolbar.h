#pragma once

#include "document/SettingsRecord.h"
#include "run/RunState.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QToolBar;

namespace sorvane {

struct LaunchedRun;

// The window's two commands, Run and Send To Ostra, as actions shared by the toolbar "standard"
// and the Simulation menu. Their enabled state comes from validateTag and the run state, and is
// computed afresh whenever what it reads can have changed. While a run goes on, Run shows Stop
// (label and picture) in the toolbar, the menu and the start/stop button alike, and Send To
// Ostra waits for its end.
class RunToolbar : public QObject {
    Q_OBJECT
public:
    using RecordSource = std::function<SettingsRecordPtr()>;
    // The run whose results are on show (Send To Ostra sends its files); null when none.
    using ResultsSource = std::function<std::shared_ptr<const LaunchedRun>()>;

    explicit RunToolbar(RecordSource record, QObject* parent = nullptr);
    // Why Run is unavailable for the document as it stands (empty when it is not): shown as the
    // tooltip of the Run items while they are disabled.
    using RunProblemSource = std::function<QString()>;
    void setRunProblemSource(RunProblemSource problem) { runProblem_ = std::move(problem); }
    ~RunToolbar() override;

    static QString toolbarIdentifier() { return QStringLiteral("standard"); }
    static QString runIdentifier() { return QStringLiteral("Run Simulation"); }
    static QString ostraIdentifier() { return QStringLiteral("To Ostra"); }
    static QStringList toolbarAllowedItemIdentifiers();
    static QStringList toolbarDefaultItemIdentifiers();

    // A new item for `identifier`, owned by this object. The two commands' items come with their
    // picture, label, tag and action; any other identifier gives a bare item.
    QAction* itemForItemIdentifier(const QString& identifier);

    // Fills `toolbar` with the default items (icon and label shown) and adds the Simulation menu
    // to `menuBar`, before Help; `window` becoming active revalidates.
    void install(QToolBar& toolbar, QMenuBar* menuBar, QWidget* window);
    void setStartStopButton(QPushButton* button);
    void setResultsSource(ResultsSource source) { results_ = std::move(source); }
    // Why Run cannot be used now (settings the window marks as wrong), empty when it can: Run is
    // then unavailable, with the reason as its tooltip.
    using RefusalSource = std::function<QString()>;
    void setRunRefusalSource(RefusalSource source) { runRefusal_ = std::move(source); }
    // The reason refresh found last; empty when Run is not held back by one.
    const QString& runRefusal() const { return shownRefusal_; }
    // Shows Run or Stop and enables the commands for `state`.
    void showRunState(RunState state);
    RunState runState() const { return state_; }

    QAction* runAction() const { return runAction_; }
    QAction* ostraAction() const { return ostraAction_; }
    QMenu* menu() const { return menu_; }

    bool validateTag(int32_t tag) const;
    // The item's tag (0 for a bare item, which is not available).
    bool validateToolbarItem(const QAction* item) const;
    // Items without one of the two commands' tags are always enabled.
    bool validateMenuItem(const QAction* item) const;
    static int32_t tagOf(const QAction* item);

public slots:
    // Sets every command's enabled state from validateTag and the run state, and the button's
    // from Run's.
    void refresh();

signals:
    void runSimulationTriggered();
    // The reason Run is unavailable changed (empty: it no longer is held back), for a status line.
    void runRefusalChanged(const QString& reason);
    void saveToOstraTriggered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeMenu();

    RecordSource record_;
    RunProblemSource runProblem_;
    ResultsSource results_;
    RefusalSource runRefusal_;
    QString shownRefusal_;
    RunState state_ = RunState::Idle;
    QPointer<QAction> runAction_;
    QPointer<QAction> ostraAction_;
    QPointer<QMenu> menu_;
    QPointer<QMenuBar> menuBar_;
    QPointer<QWidget> window_;
    QPointer<QPushButton> startStopButton_;
    bool placingMenu_ = false;
};

} // namespace sorvane
