/*
 * Lays out plain widgets by dock alignment, anchors and size constraints. Each control's layout
 * data lives in a child QObject that a pointer-keyed index finds in one lookup. Containers are
 * marked by a property and watched by one shared event filter. The filter lays a container out
 * again when it is resized or a docked child is shown or hidden, and it spreads itself to children
 * as they are added. SetBounds records the origin that anchoring counts from. RealignChildren
 * docks top, bottom, left and right controls, then client controls, then places anchored ones,
 * with a depth counter that stops runaway nesting at 64 levels.
 */
#include "platform/Controls.h"

#include "platform/ConvertError.h"
#include "platform/QtText.h"

#include <QChildEvent>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace {

// The name is kept as raw bytes, so ComponentName gives back exactly the bytes that were set,
// whatever the conversion to the Qt object name makes of them.
const char* const kNameProperty = "chitalkaName";
const char* const kContainerProperty = "chitalkaContainer";

class TLayoutData;

// Guards against re-entry while a container moves its own children.
thread_local int gRealignDepth = 0;

// Each control's layout data by control: a search of the control's children for it would cost
// as many steps as a container has children, for every child laid out.
QHash<const QWidget*, TLayoutData*>& DataIndex() {
    // A function-local static, built on first use; entries are added and removed only by
    // TLayoutData's constructor and destructor.
    static QHash<const QWidget*, TLayoutData*> index;
    return index;
}

// Per-control layout data, kept in a child object so any widget can carry it; it leaves the
// index as its control is destroyed.
class TLayoutData : public QObject {
public:
    // As a child of its control, the data is destroyed by Qt along with the control, and the
    // destructor then drops the index entry, so the index never keeps a pointer to a control that
    // no longer exists.
    explicit TLayoutData(QWidget* parent) : QObject(parent), Owner(parent) {
        setObjectName(QStringLiteral("chitalka-layout"));
        DataIndex().insert(Owner, this);
    }
    ~TLayoutData() override { DataIndex().remove(Owner); }
    const QWidget* const Owner;
    TAlign Align = TAlign::None;
    TAnchors Anchors = kDefaultAnchors;
    TSizeConstraints Constraints;
    // Origin and OriginParent are the baseline PlaceAnchored counts from; HasOrigin stays false
    // until SetBounds or SetAnchors records them.
    QRect Origin;       // bounds when last set explicitly
    QSize OriginParent; // the parent's client size at that moment
    bool HasOrigin = false;
};

TLayoutData* FindData(const QWidget* control) {
    return DataIndex().value(control, nullptr);
}

void PlaceAnchored(QWidget* w, const QSize& clientSize);

// Creates the data on first write. The getters use FindData instead, so reading a control's
// settings never allocates.
TLayoutData& Data(QWidget* control) {
    if (auto* data = FindData(control))
        return *data;
    return *new TLayoutData(control);
}

// Realigns a container when it is resized, and the parent when a child is shown or hidden.
class TLayoutFilter : public QObject {
public:
    // Always returns false: the filter only watches, and every event still reaches its widget.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        switch (event->type()) {
        case QEvent::Resize:
            if (IsContainer(widget))
                RealignChildren(widget);
            break;
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            // Only a docked control's showing moves the others; any other is placed alone (a
            // full layout per child shown would make building a big window quadratic).
            if (auto* parent = widget->parentWidget(); parent && IsContainer(parent)) {
                // The limit of 64 matches RealignChildren's own guard, so nested layouts stop at
                // the same depth.
                if (GetAlign(widget) != TAlign::None)
                    RealignChildren(parent);
                else if (event->type() == QEvent::ShowToParent && gRealignDepth <= 64)
                    PlaceAnchored(widget, ClientRect(parent).size());
            }
            break;
        case QEvent::ChildAdded:
            if (IsContainer(widget)) {
                // Children get the filter so their own show and hide events reach it. Top-level
                // windows are left out because they are not laid out inside the parent.
                auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
                if (child && !child->isWindow())
                    child->installEventFilter(this);
            }
            break;
        default:
            break;
        }
        return false;
    }
};

TLayoutFilter& Filter() {
    static TLayoutFilter filter;
    return filter;
}

// Max is applied before Min, so Min wins when the two conflict: MinWidth 100 and MaxWidth 50 turn
// a width of 80 into 50, then 100. Sizes are then held to 0..kMaxCoordinate.
QRect Clamp(const QRect& r, const TSizeConstraints& c) {
    int w = r.width(), h = r.height();
    if (c.MaxWidth > 0)
        w = std::min(w, c.MaxWidth);
    if (c.MinWidth > 0)
        w = std::max(w, c.MinWidth);
    if (c.MaxHeight > 0)
        h = std::min(h, c.MaxHeight);
    if (c.MinHeight > 0)
        h = std::max(h, c.MinHeight);
    return QRect(ClampCoordinate(r.x()), ClampCoordinate(r.y()), std::clamp(w, 0, kMaxCoordinate),
                 std::clamp(h, 0, kMaxCoordinate));
}

// Resize events of hidden widgets arrive only when they are shown, so containers are laid out
// at once, not from the event.
void Place(QWidget* child, const QRect& r) {
    // Unlike SetBounds, Place leaves the anchoring origin alone, so layout passes never move the
    // baseline. An unchanged geometry returns early, which also ends recursive layouts.
    const QRect clamped =
        Clamp(r, FindData(child) ? FindData(child)->Constraints : TSizeConstraints{});
    if (child->geometry() == clamped)
        return;
    const bool resized = child->size() != clamped.size();
    child->setGeometry(clamped);
    if (resized && IsContainer(child))
        RealignChildren(child);
}

} // namespace

int CoordinateFromText(const std::string& text) {
    return ClampCoordinate(StrToInt(text));
}

void SetComponentName(QObject* object, const std::string& name) {
    object->setProperty(kNameProperty,
                        QByteArray(name.data(), static_cast<qsizetype>(name.size())));
    object->setObjectName(ToQString(name));
}

std::string ComponentName(const QObject* object) {
    const QByteArray bytes = object->property(kNameProperty).toByteArray();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Only ASCII A–Z are folded to lower case; every other byte, such as a Cyrillic letter in
// Windows-1251, must match exactly.
bool SameComponentName(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Calling it twice does nothing more. Children that already exist get the filter here; later ones
// get it through ChildAdded.
void MakeContainer(QWidget* container) {
    if (IsContainer(container))
        return;
    container->setProperty(kContainerProperty, true);
    container->installEventFilter(&Filter());
    for (QObject* child : container->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
            w->installEventFilter(&Filter());
}

bool IsContainer(const QWidget* widget) {
    return widget->property(kContainerProperty).toBool();
}

TAlign GetAlign(const QWidget* control) {
    const auto* data = FindData(control);
    return data ? data->Align : TAlign::None;
}

void SetAlign(QWidget* control, TAlign align) {
    Data(control).Align = align;
    if (auto* parent = control->parentWidget(); parent && IsContainer(parent))
        RealignChildren(parent);
}

TAnchors GetAnchors(const QWidget* control) {
    const auto* data = FindData(control);
    return data ? data->Anchors : kDefaultAnchors;
}

// The current geometry and parent client size become the baseline, so later parent resizes shift
// the control relative to where it stands now.
void SetAnchors(QWidget* control, TAnchors anchors) {
    TLayoutData& data = Data(control);
    data.Anchors = anchors;
    // Distances count from here on.
    data.Origin = control->geometry();
    data.OriginParent =
        control->parentWidget() ? ClientRect(control->parentWidget()).size() : QSize();
    data.HasOrigin = true;
}

TSizeConstraints GetConstraints(const QWidget* control) {
    const auto* data = FindData(control);
    return data ? data->Constraints : TSizeConstraints{};
}

// Goes through SetBounds so the new limits apply at once; this also resets the anchoring origin.
void SetConstraints(QWidget* control, const TSizeConstraints& constraints) {
    Data(control).Constraints = constraints;
    SetBounds(control, control->geometry());
}

QRect GetBounds(const QWidget* control) {
    return control->geometry();
}

// Order matters. First the control's own children are laid out if its size changed. Then the
// clamped bounds are recorded as the origin. Last, a docked control's parent is laid out again,
// and docking then overrides the position while keeping the given height or width.
void SetBounds(QWidget* control, const QRect& bounds) {
    TLayoutData& data = Data(control);
    const QRect clamped = Clamp(bounds, data.Constraints);
    const bool resized = control->size() != clamped.size();
    control->setGeometry(clamped);
    if (resized && IsContainer(control))
        RealignChildren(control);
    data.Origin = clamped;
    data.OriginParent =
        control->parentWidget() ? ClientRect(control->parentWidget()).size() : QSize();
    data.HasOrigin = true;
    if (auto* parent = control->parentWidget();
        parent && IsContainer(parent) && data.Align != TAlign::None)
        RealignChildren(parent);
}

// moveLeft keeps the width, and likewise moveTop keeps the height; setWidth and setHeight keep the
// left and top edges.
void SetLeft(QWidget* control, int left) {
    QRect r = control->geometry();
    r.moveLeft(ClampCoordinate(left));
    SetBounds(control, r);
}
void SetTop(QWidget* control, int top) {
    QRect r = control->geometry();
    r.moveTop(ClampCoordinate(top));
    SetBounds(control, r);
}
void SetWidth(QWidget* control, int width) {
    QRect r = control->geometry();
    r.setWidth(ClampCoordinate(width));
    SetBounds(control, r);
}
void SetHeight(QWidget* control, int height) {
    QRect r = control->geometry();
    r.setHeight(ClampCoordinate(height));
    SetBounds(control, r);
}

// isHidden is the widget's own flag, true or false even while its window is not on screen, unlike
// isVisible.
bool IsShown(const QWidget* control) {
    return !control->isHidden();
}

void SetShown(QWidget* control, bool shown) {
    control->setVisible(shown);
}

QRect ClientRect(const QWidget* container) {
    return container->contentsRect();
}

// Hidden children are skipped so they take no room. With a 400×300 client, a Top child 30 high
// goes to 0,0,400,30 and rest starts at y 30. A Bottom child 20 high goes to y 299+1−20 = 280,
// since QRect's bottom is the last row. A Left child 50 wide then gets 0,30,50,250, and a Client
// child the remaining 50,30,350,250.
void RealignChildren(QWidget* container) {
    if (gRealignDepth > 64)
        return;
    ++gRealignDepth;
    QRect rest = ClientRect(container);
    const QSize clientSize = rest.size();
    std::vector<QWidget*> children;
    for (QObject* object : container->children())
        if (auto* w = qobject_cast<QWidget*>(object); w && !w->isWindow() && !w->isHidden())
            children.push_back(w);

    auto byAlign = [&](TAlign align) {
        std::vector<QWidget*> out;
        for (QWidget* w : children)
            if (GetAlign(w) == align)
                out.push_back(w);
        // Docked controls keep the order of their positions; equal ones their creation order.
        std::stable_sort(out.begin(), out.end(), [align](QWidget* a, QWidget* b) {
            const QRect ra = a->geometry(), rb = b->geometry();
            switch (align) {
            case TAlign::Top:
                return ra.top() < rb.top();
            case TAlign::Bottom:
                return ra.bottom() > rb.bottom();
            case TAlign::Left:
                return ra.left() < rb.left();
            case TAlign::Right:
                return ra.right() > rb.right();
            default:
                return false;
            }
        });
        return out;
    };
    for (QWidget* w : byAlign(TAlign::Top)) {
        Place(w, QRect(rest.left(), rest.top(), rest.width(), w->height()));
        // w->height() is read after Place, so a height clamped by constraints is the amount that
        // rest shrinks by.
        rest.setTop(rest.top() + w->height());
    }
    for (QWidget* w : byAlign(TAlign::Bottom)) {
        Place(w, QRect(rest.left(), rest.bottom() + 1 - w->height(), rest.width(), w->height()));
        rest.setBottom(rest.bottom() - w->height());
    }
    for (QWidget* w : byAlign(TAlign::Left)) {
        Place(w, QRect(rest.left(), rest.top(), w->width(), rest.height()));
        rest.setLeft(rest.left() + w->width());
    }
    for (QWidget* w : byAlign(TAlign::Right)) {
        Place(w, QRect(rest.right() + 1 - w->width(), rest.top(), w->width(), rest.height()));
        rest.setRight(rest.right() - w->width());
    }
    for (QWidget* w : byAlign(TAlign::Client))
        Place(w, rest);

    // Anchored controls keep their distances to the edges they are anchored to.
    for (QWidget* w : children)
        if (GetAlign(w) == TAlign::None)
            PlaceAnchored(w, clientSize);
    // The early return above skips the increment, so the counter stays balanced.
    --gRealignDepth;
}

namespace {

// An undocked control anchored otherwise than left and top, placed by its distances to the
// edges of a client area of that size.
void PlaceAnchored(QWidget* w, const QSize& clientSize) {
    // Works only from a recorded origin; with the default left-and-top anchors the control keeps
    // its bounds. For an origin of 10,10,100×20 in a 400-wide client that grows to 500 wide: left
    // and right anchors give width 200, right alone moves left to 110, and neither moves it to 60
    // (dx/2, truncated toward zero).
    TLayoutData* data = FindData(w);
    if (!data || !data->HasOrigin || !data->OriginParent.isValid())
        return;
    const TAnchors a = data->Anchors;
    if (a == kDefaultAnchors)
        return;
    const int dx = clientSize.width() - data->OriginParent.width();
    const int dy = clientSize.height() - data->OriginParent.height();
    QRect r = data->Origin;
    if ((a & akLeft) && (a & akRight))
        r.setWidth(std::max(0, r.width() + dx));
    else if (a & akRight)
        r.moveLeft(r.left() + dx);
    else if (!(a & akLeft))
        r.moveLeft(r.left() + dx / 2);
    if ((a & akTop) && (a & akBottom))
        r.setHeight(std::max(0, r.height() + dy));
    else if (a & akBottom)
        r.moveTop(r.top() + dy);
    else if (!(a & akTop))
        r.moveTop(r.top() + dy / 2);
    // Place rather than SetBounds keeps the origin, so each resize is computed from the same
    // baseline and repeated resizes do not drift.
    Place(w, r);
}

} // namespace
