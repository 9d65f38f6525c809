// The outline's filter field in a model of tens of thousands of objects, and the class column.
#include "WindowTestSupport.h"
#include "support/WindowParts.h"

#include "window/OutlineModel.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTreeView>

namespace sorvane::test {
namespace {

// A model of `components` pumps side by side under "World", each with an input "rate" and an
// output "flow": 5 objects a pump with its two groups, so 15,000 pumps are 75,000 objects.
QByteArray wideModel(int components) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<database>\n"
                     "<object type=\"QXLEVEL\" id=\"root\"><attribute name=\"name\">World"
                     "</attribute><relationship name=\"children\" idrefs=\"";
    for (int i = 0; i < components; ++i)
        xml += (i ? " p" : "p") + QByteArray::number(i);
    xml += "\"/></object>\n";
    for (int i = 0; i < components; ++i) {
        const QByteArray n = QByteArray::number(i);
        xml += "<object type=\"QXEXPRESSION\" id=\"p" + n + "\"><attribute name=\"name\">Pump" + n +
               "</attribute><relationship name=\"parent\" idrefs=\"root\"/>"
               "<relationship name=\"inputs\" idrefs=\"r" +
               n +
               "\"/>"
               "<relationship name=\"outputs\" idrefs=\"f" +
               n +
               "\"/></object>\n"
               "<object type=\"QXINPUT\" id=\"r" +
               n + "\"><attribute name=\"name\">rate" + n +
               "</attribute><attribute name=\"value\">2</attribute>"
               "<relationship name=\"parent\" idrefs=\"p" +
               n +
               "\"/></object>\n"
               "<object type=\"QXOUTPUT\" id=\"f" +
               n + "\"><attribute name=\"name\">flow" + n +
               "</attribute><attribute name=\"varid\">1</attribute>"
               "<attribute name=\"expression\">2 * rate" +
               n +
               "</attribute>"
               "<relationship name=\"parent\" idrefs=\"p" +
               n + "\"/></object>\n";
    }
    return xml + "</database>\n";
}

// Every name the view shows, depth first.
QStringList shownNames(QTreeView& view, const QModelIndex& parent = {}) {
    QStringList names;
    const QAbstractItemModel* model = view.model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        names << index.data().toString();
        names << shownNames(view, index);
    }
    return names;
}

TEST(OutlineFilterTest, FindsAPortByNameOrPathInAHugeModel) {
    QTemporaryDir dir;
    QFile model(dir.filePath(QStringLiteral("wide.xml")));
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.write(wideModel(15000));
    model.close();
    auto document =
        savedDocument(dir.path(), QStringLiteral("wide.sorvane"), {}, {}, {}, model.fileName());
    QTreeView* view = windowPart<QTreeView>(document.window(), "outlineView");
    auto* field = windowPart<QLineEdit>(document.window(), "outlineFilterField");
    ASSERT_TRUE(view && field);
    // The root level is not shown: the pumps are the outline's top items.
    ASSERT_EQ(document->outlineModel().rowCount(), 15000);

    struct Case {
        const char* typed;
        QStringList shown;
    };
    const Case cases[] = {
        {"flow14321", {"Pump14321", "outputs", "flow14321"}},
        {"FLOW14321", {"Pump14321", "outputs", "flow14321"}}, // in any case
        {"/World/Pump777/rate777", {"Pump777", "inputs", "rate777"}},
        {"Pump7777", {"Pump7777", "inputs", "rate7777", "outputs", "flow7777"}},
        {"nothing like it", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        document.shown().filterOutline(QString::fromLatin1(c.typed));
        EXPECT_EQ(field->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(shownNames(*view), c.shown);
        if (!c.shown.isEmpty()) {
            // Shown opened, with the match in sight.
            const QModelIndex component = view->model()->index(0, 0);
            EXPECT_TRUE(view->isExpanded(component));
            EXPECT_TRUE(view->isExpanded(view->model()->index(0, 0, component)));
        }
    }
    // Cleared, the outline is the model itself again, all of it open.
    document.shown().filterOutline(QString());
    EXPECT_EQ(view->model(), &document->outlineModel());
    EXPECT_TRUE(view->isExpanded(document->outlineModel().index(0, 0)));
    // Typed into the field, the filter follows once the typing pauses; a port it finds drags as
    // it does unfiltered.
    QTest::keyClicks(field, QStringLiteral("rate3"));
    QDeadlineTimer deadline(5000);
    while (view->model() == &document->outlineModel() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QModelIndex component = view->model()->index(0, 0);
    const QModelIndex port = view->model()->index(0, 0, view->model()->index(0, 0, component));
    ASSERT_EQ(port.data().toString(), QStringLiteral("rate3"));
    std::unique_ptr<QMimeData> drag(view->model()->mimeData({port}));
    ASSERT_TRUE(drag);
    EXPECT_FALSE(drag->formats().isEmpty());
}

TEST(OutlineFilterTest, TheClassColumnFitsItsLongestClass) {
    auto document = WindowedDocument();
    ASSERT_TRUE(document->readFromFile(QStringLiteral(SORVANE_EXAMPLES_DIR "/pump.sorvane")));
    document.makeWindow().showWindows();
    QTreeView* view = windowPart<QTreeView>(document.window(), "outlineView");
    ASSERT_TRUE(view);
    QCoreApplication::processEvents();
    const int longest = view->fontMetrics().horizontalAdvance(QStringLiteral("QXEXPRESSION"));
    EXPECT_GE(view->header()->sectionSize(1), longest);
    document.shown().close();
}

} // namespace
} // namespace sorvane::test
