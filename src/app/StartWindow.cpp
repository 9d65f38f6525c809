/*
 * Offers the ways to begin work and hands each of them to the application's DocumentController;
 * the window opens nothing itself. The recent list is filled by refresh, once on construction and
 * again whenever the controller reports a change. Each list item carries its full path beside the
 * shown name, and that path is what gets opened.
 */
#include "app/StartWindow.h"

#include "app/AppController.h"
#include "app/DocumentController.h"
#include "app/DocumentMenus.h"
#include "app/ExampleDocument.h"
#include "app/RecentDocuments.h"

#include <QFileInfo>

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace sorvane {

StartWindow::StartWindow(AppController& app, QWidget* parent) : QMainWindow(parent), app_(app) {
    setWindowTitle(tr("Sorvane"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* title = new QLabel(tr("<h2>Sorvane</h2><p>Set up, run and plot simulations of your "
                                "models.</p>"),
                             central);
    layout->addWidget(title);

    auto* buttons = new QHBoxLayout;
    auto* newButton = new QPushButton(tr("New"), central);
    newButton->setObjectName(QStringLiteral("newButton"));
    auto* openButton = new QPushButton(tr("Open…"), central);
    openButton->setObjectName(QStringLiteral("openButton"));
    auto* exampleButton = new QPushButton(tr("Open Example"), central);
    exampleButton->setObjectName(QStringLiteral("exampleButton"));
    // Checked once here, so the button stays as it is for the life of the window.
    exampleButton->setEnabled(!exampleDocumentPath().isEmpty());
    // The three ways in look alike: one width, the same room around each label.
    int width = 0;
    // Takes the widest label and adds the width of one M. With size hints of 60, 70 and 110 and an
    // M of 12, the buttons all get a minimum of 122.
    for (QPushButton* button : {newButton, openButton, exampleButton})
        width = std::max(width, button->sizeHint().width() +
                                    button->fontMetrics().horizontalAdvance(QLatin1Char('M')));
    for (QPushButton* button : {newButton, openButton, exampleButton}) {
        button->setMinimumWidth(width);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    layout->addWidget(new QLabel(tr("Recent documents:"), central));
    recentList_ = new QListWidget(central);
    layout->addWidget(recentList_);
    setCentralWidget(central);
    DocumentMenus::install(*this, app_, nullptr);

    DocumentController& documents = app_.documentController();
    // The handlers hold a reference to the controller, so it must outlive this window. Passing
    // this as context ends the connections when the window is destroyed.
    connect(newButton, &QPushButton::clicked, this, [&documents] { documents.newDocument(); });
    connect(openButton, &QPushButton::clicked, this,
            [this, &documents] { documents.openDocumentDialog(this); });
    connect(exampleButton, &QPushButton::clicked, this, [&documents] {
        // Looked up again at the click, since the file may have gone after the button was enabled.
        const QString example = exampleDocumentPath();
        if (!example.isEmpty())
            documents.openDocument(example);
    });
    connect(recentList_, &QListWidget::itemActivated, this, [&documents](QListWidgetItem* item) {
        // The shown name can be shortened, so the path comes from the item's data. toString yields
        // a string of its own, which remains when a refresh deletes the item during the opening.
        documents.openDocument(item->data(Qt::UserRole).toString());
    });
    connect(&documents, &DocumentController::recentDocumentsChanged, this, &StartWindow::refresh);
    refresh();
    resize(480, 360);
}

void StartWindow::refresh() {
    // Deletes the old items, so no pointer to an item may be kept across a refresh.
    recentList_->clear();
    const QStringList paths = RecentDocuments::paths();
    // displayNames gives one name for each path in the same order, which lets one index serve both
    // lists.
    const QStringList names = RecentDocuments::displayNames(paths);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString& path = paths[i];
        // Giving the list as parent appends the item and hands over its ownership.
        auto* item = new QListWidgetItem(names[i], recentList_);
        item->setToolTip(path);
        item->setData(Qt::UserRole, path);
    }
}

} // namespace sorvane
