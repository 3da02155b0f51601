/*
 * Lets the user pick entities on a picture of one drawing space and hands back their handles. The
 * space is composed once, as a plot page, when the canvas is built; repaints only map that page to
 * pixels, while clicks and drags are tested against the scene's own entities. Both go through the
 * same current view, so what is clicked matches what is seen after a resize or a zoom. The mouse
 * handlers change the list of picked handles, which is painted over the page. The provider runs
 * the dialog modally and copies that list out once it ends.
 */
#include "hosts/cad/qt/pick_dialog.h"

#include "drawing/geometry.h"
#include "hosts/cad/plot/papers.h"
#include "hosts/cad/plot/plotter.h"
#include "hosts/cad/qt/pick_geometry.h"
#include "platform/fonts.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace morvane::hosts::cad::qt {
namespace {

// Divided by the view scale at each click, so the reach on screen is the same at every zoom: at 2
// pixels per unit it is 2.5 drawing units, at 10 it is 0.5.
constexpr double kPickTolerancePx = 5;
// A press and release closer than this is a click, not a window.
constexpr double kDragPx = 4;
constexpr double kMarginPx = 12;
constexpr double kZoomPerNotch = 1.2;

const QColor kPickedColour(0, 110, 255);
const QColor kWindowColour(0, 90, 230);
const QColor kCrossingColour(0, 150, 60);

QColor toQColor(const plot::Rgb& c) {
    return QColor(c.r, c.g, c.b);
}

// The box padded a little on every side, so nothing drawn sits on the page's edge and a flat
// space still has an area.
Box padded(const Box& box) {
    const double width = box.max.x - box.min.x, height = box.max.y - box.min.y;
    // One percent of the longer side: a 200 by 50 box grows by 2 each way to 204 by 54.
    double pad = std::max(width, height) * 0.01;
    // A single point has no longer side, so it gets 1 unit each way and becomes 2 by 2; otherwise
    // the scale in composeSpace would divide by zero.
    if (!(pad > 0))
        pad = 1;
    Box out = box;
    out.add({box.min.x - pad, box.min.y - pad, 0});
    out.add({box.max.x + pad, box.max.y + pad, 0});
    return out;
}

// The space drawn as the plot front end resolves it (layer states, colours, inserts, texts).
// A window plot at a scale of our choosing with its lower-left corner at the page's, so
// a page point is (p - area.min) * scale.
struct SpacePicture {
    plot::PlotPage page;
    Box area;
    double scale = 1; // page millimetres per drawing unit
};

SpacePicture composeSpace(const Document& drawing, Handle spaceBlock, const Box& visible) {
    SpacePicture picture;
    const Layout* layout = nullptr;
    for (const Layout& l : drawing.layouts)
        if (l.block == spaceBlock)
            layout = &l;
    // The picture then keeps an empty page and scale 1, so painting draws nothing and the
    // divisions by the scale stay valid.
    if (!layout || visible.empty())
        return picture;
    // The screen shows layers that do not plot.
    Document shown = drawing;
    for (Layer& layer : shown.layers)
        layer.plottable = true;
    const plot::Paper& paper = *plot::findPaperByLocalName("A0");
    picture.area = padded(visible);
    const double width = picture.area.max.x - picture.area.min.x;
    const double height = picture.area.max.y - picture.area.min.y;
    // The smaller ratio fits the area in both directions: 2000 by 400 units on a sheet of 1000 by
    // 800 mm give min(0.5, 2) = 0.5 mm per unit.
    picture.scale = std::min(paper.widthMm / width, paper.heightMm / height);

    plot::PlotSettings settings;
    settings.canonicalMediaName = paper.canonicalName;
    settings.plotType = plot::PlotType::Window;
    settings.windowLowerLeft = {picture.area.min.x, picture.area.min.y};
    settings.windowUpperRight = {picture.area.max.x, picture.area.max.y};
    settings.useStandardScale = false;
    settings.customNumerator = picture.scale;
    settings.customDenominator = 1;
    settings.plotWithPlotStyles = false;
    // Looked up again by handle, so that the layout handed over belongs to the changed copy and
    // not to the original.
    const Layout* shownLayout = shown.layoutByHandle(layout->handle);
    picture.page = plot::composePage({shown, *shownLayout, ""}, settings);
    return picture;
}

} // namespace

// Follows one gesture at a time: a left press starts it, moves update its end, and the release
// makes it a click or a window. The scene keeps a reference to the drawing, so the drawing must
// outlive the canvas; it must also stay unchanged meanwhile, since the composed page is not
// rebuilt.
class PickCanvas : public QWidget {
  public:
    PickCanvas(const Document& drawing, Handle spaceBlock, QWidget* parent)
        : QWidget(parent), scene_(drawing, spaceBlock),
          picture_(composeSpace(drawing, spaceBlock, scene_.extents())) {
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
        setMinimumSize(320, 240);
    }

    const std::vector<Handle>& picked() const { return picked_; }
    const ScreenView& view() const { return view_; }

  protected:
    void resizeEvent(QResizeEvent*) override {
        // Each resize fits the whole space again and so drops any zoom made with the wheel. Qt
        // sends a resize before a widget is first shown, which gives the view its first real
        // value.
        view_ = fitView(scene_.extents(), width(), height(), kMarginPx);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSpace(painter);
        paintPicked(painter);
        if (dragging_ && moved())
            paintWindow(painter);
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        // Both ends start at the press; with an old end left over, moved() could report a drag
        // before the mouse has moved.
        press_ = current_ = at(event);
        dragging_ = true;
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (!dragging_)
            return;
        current_ = at(event);
        update();
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        // Releasing another button in mid-drag must not end the gesture.
        if (event->button() != Qt::LeftButton || !dragging_)
            return;
        dragging_ = false;
        current_ = at(event);
        const bool remove = event->modifiers() & Qt::ShiftModifier;
        // The ends are kept in pixels and converted with the view as it is at release. A click
        // that finds no outline within reach leaves the picks unchanged.
        if (moved()) {
            applyToPicked(
                picked_,
                scene_.select(windowBox(view_, press_, current_), windowMode(press_, current_)),
                remove);
        } else if (auto hit =
                       scene_.hit(toDrawing(view_, current_), kPickTolerancePx / view_.scale)) {
            applyToPicked(picked_, {*hit}, remove);
        }
        update();
    }

    void wheelEvent(QWheelEvent* event) override {
        // Qt reports 120 for one notch of a common wheel. Two notches zoom by 1.2 * 1.2 = 1.44,
        // one notch back by 1 / 1.2, and the fractions sent by finer devices give proportionally
        // small steps.
        const double notches = event->angleDelta().y() / 120.0;
        const QPointF p = event->position();
        view_ = zoomAt(view_, {p.x(), p.y()}, std::pow(kZoomPerNotch, notches));
        update();
    }

  private:
    static ScreenPoint at(QMouseEvent* event) {
        return {event->position().x(), event->position().y()};
    }
    bool moved() const {
        return std::hypot(current_.x - press_.x, current_.y - press_.y) >= kDragPx;
    }

    QPointF onScreen(const Vec3& p) const {
        const ScreenPoint s = toScreen(view_, p);
        return {s.x, s.y};
    }
    QPointF onScreen(const plot::PagePoint& p) const {
        // Undoes the page mapping before applying the view: with area.min.x 100 and scale 0.5,
        // page x 20 is drawing x 100 + 20 / 0.5 = 140.
        return onScreen(Vec3{picture_.area.min.x + p.x / picture_.scale,
                             picture_.area.min.y + p.y / picture_.scale, 0});
    }
    // Pixels per unit over millimetres per unit: 2 / 0.5 = 4 pixels per page millimetre.
    double pixelsPerMm() const { return view_.scale / picture_.scale; }
    template <typename Points> QPolygonF polygon(const Points& points) const {
        QPolygonF out;
        for (const auto& p : points)
            out << onScreen(p);
        return out;
    }
    QPen pen(const plot::Rgb& colour, double widthMm) const {
        QPen pen(toQColor(colour));
        // Thin lines are held at one pixel so that they do not fade when zoomed out.
        pen.setWidthF(std::max(1.0, widthMm * pixelsPerMm()));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        return pen;
    }

    void paintSpace(QPainter& painter) const {
        const plot::PlotPage& page = picture_.page;
        painter.setPen(Qt::NoPen);
        // Fills go first so that lines, arcs and texts stay readable on top of them. The winding
        // rule also fills where an outline overlaps itself in the same direction, which Qt's
        // default odd-even rule would leave open.
        for (const auto& fill : page.fills) {
            QPainterPath path;
            path.setFillRule(Qt::WindingFill);
            path.addPolygon(polygon(fill.points));
            painter.fillPath(path, toQColor(fill.colour));
        }
        painter.setBrush(Qt::NoBrush);
        for (const auto& line : page.polylines) {
            painter.setPen(pen(line.colour, line.widthMm));
            // One point makes no segment, so it is drawn as a dot as wide as the pen.
            if (line.points.size() == 1)
                painter.drawPoint(onScreen(line.points[0]));
            else if (line.closed)
                painter.drawPolygon(polygon(line.points));
            else
                painter.drawPolyline(polygon(line.points));
        }
        for (const auto& arc : page.arcs) {
            painter.setPen(pen(arc.colour, arc.widthMm));
            const double r = arc.radius * pixelsPerMm();
            const QPointF c = onScreen(arc.centre);
            // Brings the sweep into the range above 0 up to 360: from 350 to 10 gives -340, then
            // 20. Equal angles, or 0 to 360, give 0 and so become a full circle.
            double sweep = std::fmod(arc.endDeg - arc.startDeg, 360.0);
            if (sweep <= 0)
                sweep += 360;
            // Qt takes arc angles in sixteenths of a degree, counter-clockwise from three o'clock,
            // so the angles need no flip although screen y points down.
            painter.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r),
                            static_cast<int>(std::lround(arc.startDeg * 16)),
                            static_cast<int>(std::lround(sweep * 16)));
        }
        for (const auto& text : page.texts)
            paintText(painter, text);
    }

    void paintText(QPainter& painter, const plot::PageText& text) const {
        const double capPx = text.heightMm * pixelsPerMm();
        if (text.text.empty() || capPx < 1)
            return;
        QFont font(QString::fromStdString(text.font));
        // The text height is that of a capital, while a font's pixel size is that of its em, hence
        // the factor; the size must be at least 1 for Qt to accept it.
        font.setPixelSize(
            std::max(1, static_cast<int>(std::lround(capPx * platform::EmPerCapHeight))));
        const QString s = QString::fromStdString(text.text);
        const QFontMetricsF metrics(font);
        double dx = 0;
        // The offsets are measured on the unturned, unstretched text and applied inside the
        // transform below, so alignment also holds for rotated and widened text.
        if (text.align == plot::TextAlign::Center)
            dx = -metrics.horizontalAdvance(s) / 2;
        else if (text.align == plot::TextAlign::Right)
            dx = -metrics.horizontalAdvance(s);
        double dy = 0; // screen y points down, the baseline at 0
        // Moves the baseline relative to the anchor: with capitals 10 pixels high, Top puts it 10
        // below and Middle 5 below. Bottom raises it by the descent, so that the descenders end at
        // the anchor.
        if (text.baseline == plot::TextBaseline::Top)
            dy = capPx;
        else if (text.baseline == plot::TextBaseline::Middle)
            dy = capPx / 2;
        else if (text.baseline == plot::TextBaseline::Bottom)
            dy = -metrics.descent();
        painter.save();
        // The last transform set acts on the glyphs first: they are widened, slanted, turned about
        // the anchor and then moved into place. Reordering these calls would slant or shift turned
        // text wrongly.
        painter.translate(onScreen(text.position));
        // Qt turns clockwise on screen for positive angles, the drawing counter-clockwise.
        painter.rotate(-text.angleDeg);
        // Upright strokes lean right by the oblique angle (screen y points down).
        painter.shear(-std::tan(text.obliqueDeg * M_PI / 180.0), 0);
        painter.scale(text.widthFactor > 0 ? text.widthFactor : 1, 1);
        painter.setFont(font);
        painter.setPen(toQColor(text.colour));
        painter.drawText(QPointF(dx, dy), s);
        painter.restore();
    }

    void paintPicked(QPainter& painter) const {
        // The width is in pixels and does not follow the zoom, unlike that of the drawing's own
        // lines.
        QPen pen(kPickedColour, 2, Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const Document& drawing = scene_.drawing();
        // Paths come from the entities themselves, not from the composed page; a handle the
        // drawing no longer resolves is skipped.
        for (Handle h : picked_)
            if (const Entity* e = drawing.entity(h))
                forEachPath(drawing, *e, {}, [&](const Path& path) {
                    if (path.points.size() == 1)
                        painter.drawPoint(onScreen(path.points[0]));
                    else if (path.closed)
                        painter.drawPolygon(polygon(path.points));
                    else
                        painter.drawPolyline(polygon(path.points));
                });
    }

    void paintWindow(QPainter& painter) const {
        const bool inside = windowMode(press_, current_) == WindowMode::Inside;
        QColor colour = inside ? kWindowColour : kCrossingColour;
        painter.setPen(QPen(colour, 1, inside ? Qt::SolidLine : Qt::DashLine));
        // Set after the pen has taken its copy of the colour, so the border stays opaque and only
        // the inside is translucent.
        colour.setAlpha(40);
        painter.setBrush(colour);
        painter.drawRect(QRectF(QPointF(press_.x, press_.y), QPointF(current_.x, current_.y)));
    }

    // Must stay declared before picture_: members are initialised in this order, and composing the
    // picture reads the scene's extents.
    PickScene scene_;
    SpacePicture picture_;
    ScreenView view_;
    std::vector<Handle> picked_;
    ScreenPoint press_, current_;
    bool dragging_ = false;
};

QString pickTitle(const std::string& drawingName) {
    const QString prompt = QString::fromUtf8(kPickPrompt);
    if (drawingName.empty())
        return prompt;
    return QString::fromStdString(drawingName) + " - " + prompt;
}

PickDialog::PickDialog(const std::string& drawingName, const Document& drawing, Handle spaceBlock,
                       QWidget* parent)
    : QDialog(parent), canvas_(new PickCanvas(drawing, spaceBlock, this)),
      done_(new QPushButton(QString::fromUtf8("完成"), this)) {
    setWindowTitle(pickTitle(drawingName));
    setFont(QFont(platform::CjkFont));
    setModal(true);
    done_->setDefault(true);
    done_->setFocusPolicy(Qt::NoFocus); // keys go to the drawing, Enter ends the pick
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(done_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(canvas_, 1);
    layout->addLayout(buttons);
    resize(1000, 720);
    // The canvas handles no keys itself, so Qt passes them up to the dialog's keyPressEvent.
    canvas_->setFocus();
}

const std::vector<Handle>& PickDialog::picked() const {
    return canvas_->picked();
}

QWidget* PickDialog::canvas() const {
    return canvas_;
}

const ScreenView& PickDialog::view() const {
    return canvas_->view();
}

void PickDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event); // Esc closes: what is picked stays picked
}

std::vector<Handle> QtPickProvider::pick(const Document& drawing, Handle spaceBlock) {
    return pick(std::string(), drawing, spaceBlock);
}

std::vector<Handle> QtPickProvider::pick(const std::string& drawingName, const Document& drawing,
                                         Handle spaceBlock) {
    // The cast also fails for a plain QCoreApplication, under which Qt aborts when a widget is
    // created.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    PickDialog dialog(drawingName, drawing, spaceBlock, parent_);
    // The result code is ignored because accepting and cancelling both keep the picks.
    dialog.exec();
    // Returned by value, since the list belongs to the canvas and goes away with the dialog.
    return dialog.picked();
}

} // namespace morvane::hosts::cad::qt
