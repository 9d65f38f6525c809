#include "window/OutlineFilter.h"

#include "document/ModelNode.h"
#include "document/ModelPaths.h"
#include "window/OutlineModel.h"

namespace sorvane {

OutlineFilter::OutlineFilter(OutlineModel& outline, QObject* parent)
    : QSortFilterProxyModel(parent), outline_(outline) {
    setSourceModel(&outline);
    // A match shows the components above it, and a component that matches shows its ports.
    setRecursiveFilteringEnabled(true);
    setAutoAcceptChildRows(true);
}

void OutlineFilter::setText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed == text_)
        return;
    text_ = trimmed;
    invalidateFilter();
}

bool OutlineFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (text_.isEmpty())
        return true;
    const ModelNode* node = outline_.nodeForIndex(outline_.index(sourceRow, 0, sourceParent));
    if (!node)
        return false;
    if (node->name().contains(text_, Qt::CaseInsensitive))
        return true;
    // A path is asked for only when the text could be one: a name never holds a slash.
    return node->isPort() && text_.contains(QLatin1Char('/')) &&
           portPathForNode(*node).contains(text_, Qt::CaseInsensitive);
}

} // namespace sorvane
