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

// The window's commands Run, Stop and Send To Ostra, as actions shared by the toolbar "standard"
// and the Simulation menu. Their enabled state comes from validateTag and the run state, and is
// computed afresh whenever what it reads can have changed. Run stays Run: during a run it starts
// the run anew. Stop is available only while a run goes on, and Send To Ostra waits for the
// run's end. The start/stop button is enabled with Run, and while a run goes on to stop it.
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
    static QString stopIdentifier() { return QStringLiteral("Stop Simulation"); }
    static QStringList toolbarAllowedItemIdentifiers();
    static QStringList toolbarDefaultItemIdentifiers();

    // A new item for `identifier`, owned by this object. Run's and Send To Ostra's items come with
    // their picture, label, tag and action, Stop's with its picture and label (it has no tag:
    // the run state alone says whether it is available); any other identifier gives a bare item.
    QAction* itemForItemIdentifier(const QString& identifier);

    // Fills `toolbar` with the default items (icon and label shown) and adds the Simulation menu
    // to `menuBar`, before Help; `window` becoming active revalidates.
    void install(QToolBar& toolbar, QMenuBar* menuBar, QWidget* window);
    // Lets go of the window, its menu bar and its button before they go; the commands stay.
    void uninstall();
    void setStartStopButton(QPushButton* button);
    void setResultsSource(ResultsSource source) { results_ = std::move(source); }
    // The document's file, against whose folder relative "outputPath" rows are taken.
    void setDocumentPathSource(std::function<QString()> source) {
        documentPath_ = std::move(source);
    }
    // Why Run cannot be used now (settings the window marks as wrong), empty when it can: Run is
    // then unavailable, with the reason as its tooltip.
    using RefusalSource = std::function<QString()>;
    void setRunRefusalSource(RefusalSource source) { runRefusal_ = std::move(source); }
    // The reason refresh found last; empty when Run is not held back by one.
    const QString& runRefusal() const { return shownRefusal_; }
    // Enables the commands for `state`.
    void showRunState(RunState state);
    RunState runState() const { return state_; }

    QAction* runAction() const { return runAction_; }
    QAction* stopAction() const { return stopAction_; }
    QAction* ostraAction() const { return ostraAction_; }
    QMenu* menu() const { return menu_; }

    bool validateTag(int32_t tag) const;
    // The item's tag (0 for a bare item, which is not available).
    bool validateToolbarItem(const QAction* item) const;
    // Stop: while a run goes on. Other items without one of the two commands' tags are always
    // enabled.
    bool validateMenuItem(const QAction* item) const;
    static int32_t tagOf(const QAction* item);

public slots:
    // Sets every command's enabled state from validateTag and the run state, and the button's
    // from Run's.
    void refresh();

signals:
    void runSimulationTriggered();
    void stopSimulationTriggered();
    // The reason Run is unavailable changed (empty: it no longer is held back), for a status line.
    void runRefusalChanged(const QString& reason);
    void sendToOstraTriggered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeMenu();
    QString currentRefusal() const;
    static QString runToolTip();
    bool runAvailable(const QString& refusal) const;
    bool stopAvailable() const;

    RecordSource record_;
    RunProblemSource runProblem_;
    ResultsSource results_;
    std::function<QString()> documentPath_;
    RefusalSource runRefusal_;
    QString shownRefusal_;
    RunState state_ = RunState::Idle;
    QPointer<QAction> runAction_;
    QPointer<QAction> stopAction_;
    QPointer<QAction> ostraAction_;
    QPointer<QMenu> menu_;
    QPointer<QMenuBar> menuBar_;
    QPointer<QWidget> window_;
    QPointer<QPushButton> startStopButton_;
    bool placingMenu_ = false;
};

} // namespace sorvane
