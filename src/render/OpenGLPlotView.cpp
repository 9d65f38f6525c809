/*
 * Shows a plot in a widget and turns mouse, wheel and key input into changes of the view. plot_
 * points to the renderer in use, and curves_ or surfaces_ to the same object when it is 2-D or
 * 3-D. Settings are also kept in members, so a replacement renderer can be given them. Surfaces
 * and labels set before there is a context wait in pending_ until prepareOpenGL uploads them. In
 * 2-D, gestures change the visible range; otherwise they go through controls_ and do nothing
 * without it.
 */
#include "render/OpenGLPlotView.h"

#include "common/NumberText.h"
#include "render/EmptyPlotRenderer.h"
#include "render/ViewControls.h"
#include "render/ViewGestures.h"
#include "results/AxisTicks.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

namespace sorvane {

namespace {

// Wheel notches are 120 eighths of a degree.
constexpr double kEighthsPerNotch = 120.0;
// Degrees turned by one press of Left or Right in a 3-D plot.
constexpr float kKeyRotation = 5.0f;
constexpr double kHoverReach = 12.0;

} // namespace

OpenGLPlotView::OpenGLPlotView(QWidget* parent)
    : BasicOpenGLView(std::make_unique<EmptyPlotRenderer>(), parent) {
    // The base class holds the renderer; plot_ is a typed pointer to it, set again whenever the
    // renderer is replaced. The cast holds because the base was just given an EmptyPlotRenderer.
    plot_ = static_cast<PlotRenderer*>(&baseRenderer());
    // Without tracking, Qt sends move events only while a button is down, and hovering would show
    // nothing.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    emptyMessage_ = new QLabel(this);
    emptyMessage_->setAlignment(Qt::AlignCenter);
    emptyMessage_->setWordWrap(true);
    emptyMessage_->setStyleSheet(QStringLiteral("color: #c8c8c8; background: transparent;"));
    // Lets drags and the wheel reach the view through the message lying over it.
    emptyMessage_->setAttribute(Qt::WA_TransparentForMouseEvents);
    emptyMessage_->hide();
}

// GL objects can be released only with their context current, so this happens here, before the
// base class is torn down.
OpenGLPlotView::~OpenGLPlotView() {
    if (hasContext()) {
        makeCurrent();
        plot_->releaseResources();
        doneCurrent();
    }
}

// Any count other than 2 or 3 gets the empty renderer, while dimensions_ keeps the number given: 5
// selects kind 0 but is remembered as 5. The renderer is replaced only when the kind changes, so
// repeating a call keeps the surfaces already set.
void OpenGLPlotView::setDimensions(uint32_t dimensions) {
    const uint32_t kind = dimensions == 2 || dimensions == 3 ? dimensions : 0;
    dimensions_ = dimensions;
    if (kind != plot_->dimensions())
        useRendererFor(kind);
}

// Builds the new renderer completely, with the settings held here and the old one's camera,
// rotation and shape size, before the old one goes. A setting added to this class has to be passed
// on here too, or it is lost when the dimensions change.
void OpenGLPlotView::useRendererFor(uint32_t dimensions) {
    std::unique_ptr<PlotRenderer> next;
    curves_ = nullptr;
    surfaces_ = nullptr;
    if (dimensions == 2) {
        auto made = std::make_unique<Plot2DRenderer>();
        made->setGridShown(gridShown_);
        made->setVisibleRange(visibleRange_);
        curves_ = made.get();
        next = std::move(made);
    } else if (dimensions == 3) {
        auto made = std::make_unique<Plot3DRenderer>();
        made->setLightHeight(lightHeight_);
        made->setSurfaceLighting(surfaceLighting_);
        surfaces_ = made.get();
        next = std::move(made);
    } else {
        next = std::make_unique<EmptyPlotRenderer>();
    }
    // The context keeps its state; the new renderer takes over the camera where it stands.
    next->camera() = plot_->camera();
    next->setYRotation(plot_->yRotation());
    next->setShapeSize(plot_->shapeSize());
    next->setObserver(observer_);
    next->setColors(colors_);
    next->setAnnotation(annotation_);
    // The old plot's vertices are laid out for its dimensions: none are carried over.
    pending_.data.reset();
    pending_.ranges.reset();
    // Taken before next is moved from, which would leave it null.
    plot_ = next.get();
    if (hasContext()) {
        makeCurrent();
        plot_->setLabels(labelStrings_);
        // The old renderer lets go of its GL objects in its destructor, with the context current.
        setRenderer(std::move(next));
    } else {
        // Labels need a context, so they are only marked here; uploadPending makes them from
        // labelStrings_.
        pending_.labels = true;
        setRenderer(std::move(next));
    }
}

const PlotFrame2D& OpenGLPlotView::frame2D() const {
    // Static, so the reference stays valid after the call; its frame serves whenever there are no
    // curves.
    static const PlotFrame2D none;
    return curves_ ? curves_->frame() : none;
}

void OpenGLPlotView::setRenderObserver(RenderObserver* observer) {
    observer_ = observer;
    plot_->setObserver(observer);
}

// With no context yet, the floats are copied, because the caller's pointer need not outlive the
// call. Absent ranges discard waiting floats too, and a null pointer with ranges waits as an empty
// set.
void OpenGLPlotView::setSurfaces(const float* data, uint32_t size,
                                 std::optional<std::vector<SurfaceRange>> ranges) {
    if (!hasContext()) {
        pending_.ranges = std::move(ranges);
        pending_.data.reset();
        if (pending_.ranges && data)
            pending_.data.emplace(data, data + size);
        return;
    }
    makeCurrent();
    plot_->setSurfaces(data, size, std::move(ranges));
}

// The strings are kept in any case: a new renderer or a new context makes its labels from them.
void OpenGLPlotView::setLabels(const QStringList& labels) {
    labelStrings_ = labels;
    if (!hasContext()) {
        pending_.labels = true;
        return;
    }
    makeCurrent();
    plot_->setLabels(labels);
}

void OpenGLPlotView::setColors(std::vector<PlotColor> colors) {
    colors_ = std::move(colors);
    plot_->setColors(colors_);
}

void OpenGLPlotView::setLightHeight(float height) {
    lightHeight_ = height;
    if (surfaces_)
        surfaces_->setLightHeight(height);
}

void OpenGLPlotView::setSurfaceLighting(Plot3DRenderer::SurfaceLighting lighting) {
    surfaceLighting_ = lighting;
    if (surfaces_)
        surfaces_->setSurfaceLighting(lighting);
}

// The base class prepares the context first; the uploads rely on it.
void OpenGLPlotView::prepareOpenGL() {
    BasicOpenGLView::prepareOpenGL();
    uploadPending();
}

void OpenGLPlotView::uploadPending() {
    if (pending_.ranges) {
        // The renderer copies the floats into its buffer; the pending copy goes right after.
        const std::vector<float> data = std::move(pending_.data).value_or(std::vector<float>{});
        plot_->setSurfaces(data.data(), static_cast<uint32_t>(data.size()),
                           std::move(pending_.ranges));
    }
    if (pending_.labels)
        plot_->setLabels(labelStrings_);
    // Emptied so that the same surfaces and labels are not uploaded again next time.
    pending_ = {};
}

// Runs while the old context can still be read. What it stores in pending_ is uploaded when the
// next context is prepared, and the labels are marked because their textures go with the old one.
void OpenGLPlotView::contextAboutToBeDestroyed() {
    // Keep the plot for the next context: read the buffer back before it goes.
    if (plot_->ranges()) {
        pending_.data = plot_->readBackVertexData();
        pending_.ranges = plot_->ranges();
    }
    pending_.labels = true;
    plot_->releaseResources();
}

} // namespace sorvane

namespace sorvane {

// The visible range goes back to its default here, so a zoom made on the old axes does not carry
// over. A caller that wants a certain range sets it after the annotation.
void OpenGLPlotView::setAnnotation(const PlotAnnotation& annotation) {
    annotation_ = annotation;
    visibleRange_ = {};
    plot_->setAnnotation(annotation);
    if (curves_)
        curves_->setVisibleRange({});
}

void OpenGLPlotView::setGridShown(bool shown) {
    gridShown_ = shown;
    if (curves_)
        curves_->setGridShown(shown);
    setNeedsDisplay();
}

void OpenGLPlotView::setVisibleRange(const VisibleRange& range) {
    visibleRange_ = range;
    if (curves_)
        curves_->setVisibleRange(range);
    setNeedsDisplay();
}

void OpenGLPlotView::setEmptyMessage(const QString& message) {
    emptyMessage_->setText(message);
    emptyMessage_->setVisible(!message.isEmpty());
    placeEmptyMessage();
}

QString OpenGLPlotView::emptyMessage() const {
    // A child counts as visible only while its parents are, so this is empty while the view itself
    // is hidden, even if a message is set.
    return emptyMessage_->isVisible() ? emptyMessage_->text() : QString();
}

void OpenGLPlotView::placeEmptyMessage() {
    emptyMessage_->setGeometry(rect().adjusted(20, 20, -20, -20));
}

void OpenGLPlotView::resizeEvent(QResizeEvent* event) {
    BasicOpenGLView::resizeEvent(event);
    placeEmptyMessage();
}

// Gathers what an offscreen rendering needs to repeat this view. The vertices are read back from
// the renderer, which needs the context current; inputs not set here, such as the background, keep
// their defaults.
PlotInputs OpenGLPlotView::currentInputs() {
    PlotInputs inputs = defaultPlotInputs();
    inputs.dimensions = dimensions_;
    inputs.ranges = plot_->ranges();
    if (inputs.ranges && hasContext()) {
        makeCurrent();
        inputs.data = plot_->readBackVertexData();
    }
    inputs.colors = colors_;
    inputs.labels = labelStrings_;
    inputs.camera = plot_->camera();
    inputs.yRotation = plot_->yRotation();
    inputs.lightHeight = lightHeight_;
    inputs.annotation = annotation_;
    inputs.gridShown = gridShown_;
    inputs.visibleRange = visibleRange_;
    return inputs;
}

// Goes through controls_ rather than straight to the renderer, so it does nothing while none is
// set.
void OpenGLPlotView::rotateBy(float degrees) {
    if (controls_)
        controls_->incYRotation(degrees);
}

// Zooms a 2-D plot about the point under the cursor, and otherwise moves the eye; at matters only
// in 2-D.
void OpenGLPlotView::zoomBy(double notches, QPointF at) {
    if (dimensions() == 2) {
        const PlotFrame2D& frame = frame2D();
        if (!frame.valid)
            return;
        const double ratio = devicePixelRatioF();
        const QPointF pixel = at * ratio;
        // The position as fractions of the data area, in device pixels. With a ratio of 2, x = 150
        // is pixel 300; in an area starting at 100 and 400 wide that gives 0.5. fy counts from the
        // bottom, as values grow upwards, and the lower limit of 1.0 avoids dividing by zero.
        const double fx = (pixel.x() - frame.data.left()) / std::max(1.0, frame.data.width());
        const double fy = (frame.data.bottom() - pixel.y()) / std::max(1.0, frame.data.height());
        setVisibleRange(zoomedRange(visibleRange(), fx, fy, notches));
        return;
    }
    if (!controls_)
        return;
    const CameraRecord& c = camera();
    // Worked out in full before the setters run, so none of them can feed a half-moved camera into
    // the result.
    const Point3 eye = zoomedEye(c.viewPos, c.viewDir, notches);
    controls_->setEyeXPos(static_cast<float>(eye.x));
    controls_->setEyeYPos(static_cast<float>(eye.y));
    controls_->setEyeZPos(static_cast<float>(eye.z));
}

// delta is in widget coordinates, y downwards, and is scaled to device pixels for both kinds of
// plot.
void OpenGLPlotView::panBy(QPointF delta) {
    const double ratio = devicePixelRatioF();
    if (dimensions() == 2) {
        const PlotFrame2D& frame = frame2D();
        if (!frame.valid)
            return;
        // Shifts by the share of the data area dragged over: 40 units at a ratio of 2 across 400
        // pixels is 40 * 2 / 400 = 0.2. The vertical share is negated because widget rows grow
        // downwards.
        setVisibleRange(pannedRange(visibleRange(),
                                    delta.x() * ratio / std::max(1.0, frame.data.width()),
                                    -delta.y() * ratio / std::max(1.0, frame.data.height())));
        return;
    }
    if (!controls_)
        return;
    const CameraRecord& c = camera();
    const PannedCamera panned =
        pannedCamera(c, delta.x() * ratio, delta.y() * ratio, static_cast<int>(height() * ratio));
    // Eye and target are both set, since a pan is made of the two together.
    controls_->setEyeXPos(static_cast<float>(panned.eye.x));
    controls_->setEyeYPos(static_cast<float>(panned.eye.y));
    controls_->setEyeZPos(static_cast<float>(panned.eye.z));
    controls_->setEyeXDir(static_cast<float>(panned.target.x));
    controls_->setEyeYDir(static_cast<float>(panned.target.y));
    controls_->setEyeZDir(static_cast<float>(panned.target.z));
}

void OpenGLPlotView::resetView() {
    if (dimensions() == 2) {
        setVisibleRange({});
        return;
    }
    if (controls_) {
        controls_->resetCamera();
    }
}

// Remembers the latest button pressed and where, so the first move is measured from the press.
void OpenGLPlotView::mousePressEvent(QMouseEvent* event) {
    dragButton_ = event->button();
    lastPos_ = event->position();
    event->accept();
}

void OpenGLPlotView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    const QPointF delta = pos - lastPos_;
    lastPos_ = pos;
    // Also ends a drag whose release never arrived: once the button is no longer held, the move
    // counts as hovering.
    if (dragButton_ == Qt::NoButton || !(event->buttons() & dragButton_)) {
        dragButton_ = Qt::NoButton;
        showHover(pos);
        return;
    }
    // The left button turns a 3-D plot but pans any other; the right and middle buttons pan in
    // every case.
    if (dragButton_ == Qt::LeftButton && dimensions() == 3)
        rotateBy(rotationForDrag(delta.x()));
    else if (dragButton_ == Qt::LeftButton || dragButton_ == Qt::RightButton ||
             dragButton_ == Qt::MiddleButton)
        panBy(delta);
    event->accept();
}

void OpenGLPlotView::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go of another button does not end the drag.
    if (event->button() == dragButton_)
        dragButton_ = Qt::NoButton;
    event->accept();
}

void OpenGLPlotView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press is still held at this point; without this, a small move would pan or turn
    // the view just reset.
    dragButton_ = Qt::NoButton;
    resetView();
    event->accept();
}

void OpenGLPlotView::wheelEvent(QWheelEvent* event) {
    // A full notch of 120 gives 1.0 and a fine step of 60 gives 0.5. A purely sideways wheel gives
    // 0 and does not zoom.
    const double notches = event->angleDelta().y() / kEighthsPerNotch;
    if (notches != 0.0)
        zoomBy(notches, event->position());
    event->accept();
}

// Arrow keys pan by a tenth of the widget, as a drag of that length would. The content moves
// against the arrow, so Left acts like a drag to the right; in 3-D, Left and Right turn the plot
// instead.
void OpenGLPlotView::keyPressEvent(QKeyEvent* event) {
    const QPointF middle(width() * 0.5, height() * 0.5);
    switch (event->key()) {
    case Qt::Key_Left:
        dimensions() == 3 ? rotateBy(-kKeyRotation) : panBy({width() * 0.1, 0});
        break;
    case Qt::Key_Right:
        dimensions() == 3 ? rotateBy(kKeyRotation) : panBy({-width() * 0.1, 0});
        break;
    case Qt::Key_Up:
        panBy({0, height() * 0.1});
        break;
    case Qt::Key_Down:
        panBy({0, -height() * 0.1});
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomBy(1.0, middle);
        break;
    case Qt::Key_Minus:
        zoomBy(-1.0, middle);
        break;
    case Qt::Key_Home:
    case Qt::Key_0:
        resetView();
        break;
    case Qt::Key_V:
        // The three-quarter view exists only for a 3-D plot with controls; otherwise the key goes
        // to the base class, like any unknown key.
        if (dimensions() != 3 || !controls_) {
            BasicOpenGLView::keyPressEvent(event);
            return;
        }
        controls_->showThreeQuarterView();
        break;
    default:
        BasicOpenGLView::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Builds the readout for the curve point nearest the cursor, leaving the text empty when there is
// none, and announces it only when it changes.
void OpenGLPlotView::showHover(QPointF at) {
    QString text;
    const PlotAnnotation& a = annotation_;
    const PlotFrame2D& frame = frame2D();
    if (curves_ && frame.valid && ranges()) {
        const NearestPoint nearest =
            nearestCurvePoint(frame, curves_->curves(), at * devicePixelRatioF(), kHoverReach);
        // The index is checked from both ends, as a curve may have no legend entry.
        if (nearest.curve >= 0 && static_cast<size_t>(nearest.curve) < a.legend.size()) {
            const LegendEntry& entry = a.legend[static_cast<size_t>(nearest.curve)];
            // The readout is divided by the curve's scale: a value of 2500 with scale 1000 reads
            // 2.5. A zero scale counts as 1, which avoids dividing by zero. The axis limits are
            // divided as well, to match the value.
            const double scale = entry.scale != 0.0f ? entry.scale : 1.0;
            text = QStringLiteral("%1 %2: %3 %4")
                       .arg(a.horizontal.title,
                            readoutText(a.horizontal.valueAt(nearest.x), a.horizontal.low,
                                        a.horizontal.high),
                            entry.name,
                            readoutText(a.value.valueAt(nearest.y) / scale, a.value.low / scale,
                                        a.value.high / scale));
        }
    }
    // An unchanged text sends no signal, so listeners are not called at every mouse move.
    if (text == hoverText_)
        return;
    hoverText_ = text;
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(mapToGlobal(at.toPoint()), text, this);
    emit hoverTextChanged(text);
}

void OpenGLPlotView::leaveEvent(QEvent* event) {
    // Forgetting the text lets the same point be announced again when the cursor comes back.
    if (!hoverText_.isEmpty()) {
        hoverText_.clear();
        emit hoverTextChanged(hoverText_);
    }
    BasicOpenGLView::leaveEvent(event);
}

bool OpenGLPlotView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // The axis titles carry their whole names, shortened where they do not fit.
        auto* help = static_cast<QHelpEvent*>(event);
        const PlotFrame2D& frame = frame2D();
        // The title boxes are compared in device pixels, so the widget position is scaled first.
        const QPointF at = QPointF(help->pos()) * devicePixelRatioF();
        if (dimensions() == 2 && frame.valid) {
            if (frame.xTitleRect.contains(at) && frame.xTitle != frame.xFullTitle) {
                QToolTip::showText(help->globalPos(), frame.xFullTitle, this);
                return true;
            }
            if (frame.yTitleRect.contains(at) && frame.yTitle != frame.yFullTitle) {
                QToolTip::showText(help->globalPos(), frame.yFullTitle, this);
                return true;
            }
        }
        // A curve readout put up by showHover is left standing. Returning true keeps the default
        // tooltip handling from running.
        if (hoverText_.isEmpty())
            QToolTip::hideText();
        return true;
    }
    return BasicOpenGLView::event(event);
}

} // namespace sorvane
