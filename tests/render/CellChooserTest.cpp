/*
 * Works the chooser through its own boxes and checks that a choice made there is announced by
 * choiceChanged, while setCells shows a run's choice silently. An empty choice stands for the sum
 * of the cells.
 */
#include "render/CellChooser.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSignalSpy>
#include <QSpinBox>

namespace sorvane {
namespace {

TEST(CellChooser, OffersTheSumOrOneCellOfTheGridAndSaysWhichWasChosen) {
    CellChooser chooser;
    chooser.setCells(GridCells{});
    EXPECT_TRUE(chooser.isHidden()) << "a model of one cell has nothing to choose";

    GridCells cells = GridCells::ofDimensions("{ 2, 3 }");
    QSignalSpy changed(&chooser, &CellChooser::choiceChanged);
    chooser.setCells(cells);
    EXPECT_FALSE(chooser.isHidden());
    EXPECT_EQ(changed.count(), 0) << "showing the run's choice is not a change";
    EXPECT_EQ(chooser.modeBox()->itemText(0), "Sum of 6 cells");
    EXPECT_FALSE(chooser.choice());
    EXPECT_FALSE(chooser.firstField()->isEnabled());
    // Cells count from 0, so a grid of 2 by 3 ends at 1 and 2.
    EXPECT_EQ(chooser.firstField()->maximum(), 1);
    EXPECT_EQ(chooser.secondField()->maximum(), 2);

    chooser.modeBox()->setCurrentIndex(1);
    // QComboBox emits activated when a user picks an entry, not on setCurrentIndex, so the test
    // has to emit it.
    emit chooser.modeBox()->activated(1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(chooser.firstField()->isEnabled());
    chooser.secondField()->setValue(2);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(chooser.choice(), (GridCell{0, 2}));

    // A new run shows the cell it was read for.
    cells.chosen = GridCell{1, 1};
    chooser.setCells(cells);
    EXPECT_EQ(chooser.choice(), (GridCell{1, 1}));
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
} // namespace sorvane
