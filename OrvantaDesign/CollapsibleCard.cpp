/*
 * Builds a solid card whose stack puts a header button above the content, and folds that content
 * away with a spring. The private constructor does the work: one public constructor wraps any
 * header widget, the other builds a title label first. A click on the header calls toggle, which
 * flips the state, tells the header, animates and signals. One QVariantAnimation runs a progress
 * between 0 and 1 that turns the chevron and, while expanding, fades the content in.
 */
#include "OrvantaDesign/CollapsibleCard.h"

#include "OrvantaDesign/CollapsibleCardHeader.h"
#include "OrvantaDesign/DesignColor.h"
#include "OrvantaDesign/DesignCornerRadius.h"
#include "OrvantaDesign/DesignFont.h"
#include "OrvantaDesign/DesignSpacing.h"
#include "OrvantaDesign/SpringAnimation.h"
#include "OrvantaDesign/SymbolView.h"
#include "OrvantaDesign/TokenLabel.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvanta::design {
namespace {

// Progress 1 maps to this many degrees, so at 0.5 the chevron stands at 45.
constexpr double expandedRotation = 90;  // the chevron points down
constexpr double focusRingWidth = 2;

// The header button over the content, 8 points apart, both full width.
QWidget* stackOf(CollapsibleCardHeader* header, QWidget* content)
{
    auto* stack = new QWidget;
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(header);
    column->addWidget(content);
    column->addStretch(0);
    return stack;
}

TokenLabel* titleLabel(LocalizedString title)
{
    auto* label = new TokenLabel(DesignFont::headline, DesignColor::Text::primary);
    label->setLocalizedText(std::move(title));
    return label;
}

}  // namespace

// The header widget is wrapped in a CollapsibleCardHeader, which becomes its parent and takes its
// clicks.
CollapsibleCard::CollapsibleCard(bool initiallyExpanded, double cornerRadius, double padding,
                                 std::optional<QString> headerAccessibilityIdentifier, QWidget* header,
                                 QWidget* content, QWidget* parent)
    : CollapsibleCard(initiallyExpanded, cornerRadius, padding, headerAccessibilityIdentifier,
                      new CollapsibleCardHeader(header), content, parent)
{
}

CollapsibleCard::CollapsibleCard(LocalizedString title, bool initiallyExpanded,
                                 std::optional<QString> headerAccessibilityIdentifier, QWidget* content,
                                 QWidget* parent)
    : CollapsibleCard(initiallyExpanded, DesignCornerRadius::large, DesignSpacing::medium,
                      headerAccessibilityIdentifier, titleLabel(std::move(title)), content, parent)
{
}

// The Card base lays out the stack before header_ is set, and from then on the stack is the parent
// of both header and content.
CollapsibleCard::CollapsibleCard(bool initiallyExpanded, double cornerRadius, double padding,
                                 const std::optional<QString>& headerAccessibilityIdentifier,
                                 CollapsibleCardHeader* header, QWidget* content, QWidget* parent)
    : Card(CardStyle::solid, cornerRadius, padding, stackOf(header, content), parent),
      header_(header),
      folded_(content),
      animation_(new QVariantAnimation(this)),
      expanded_(initiallyExpanded)
{
    // The card takes the full width it is offered, also in a group that
    // centres narrower cards.
    setSizePolicy(QSizePolicy::Expanding, sizePolicy().verticalPolicy());
    header_->setObjectName(headerAccessibilityIdentifier.value_or(QString()));
    // The starting state is set directly, without the animation, so the card first appears already
    // open or folded.
    header_->setExpandedState(expanded_);
    header_->chevron()->setRotation(expanded_ ? expandedRotation : 0);
    folded_->setVisible(expanded_);

    animation_->setDuration(int(springSettleTime.count()));
    animation_->setEasingCurve(springEasing());
    // Each step turns the chevron by progress times 90 degrees; qBound keeps the opacity within
    // 0..1 whatever the eased value does. Only an expansion installs a fade, so a fold turns the
    // chevron alone.
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double progress = value.toDouble();
        header_->chevron()->setRotation(progress * expandedRotation);
        if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(folded_->graphicsEffect())) {
            fade->setOpacity(qBound(0.0, progress, 1.0));
        }
    });
    // Once the run ends, the effect is removed and deleted with it, so fully shown content draws
    // without it.
    connect(animation_, &QVariantAnimation::finished, this, [this] { folded_->setGraphicsEffect(nullptr); });
    connect(header_, &QAbstractButton::clicked, this, &CollapsibleCard::toggle);
    connect(header_, &CollapsibleCardHeader::focusRingChanged, this, qOverload<>(&QWidget::update));
}

// The ring runs along the card's own edge, inside it and over its outline,
// so it takes the card's corners and needs no room the padding may not have.
void CollapsibleCard::paintEvent(QPaintEvent* event)
{
    Card::paintEvent(event);
    if (!header_->showsFocusRing()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With a 2-pixel pen, the ring fills the outer two pixels, and its corners follow edgeRadius
    // less 1.
    strokeInsideEdge(painter, rect(), edgeRadius(), QPen(DesignColor::accent.resolve(this), focusRingWidth));
}

void CollapsibleCard::toggle()
{
    expanded_ = !expanded_;
    header_->setExpandedState(expanded_);
    animateTo(expanded_);
    emit expandedChanged(expanded_);
}

// The chevron turns with the spring; the content fades in with it, and leaves
// at once when the card folds so the layout shrinks right away.
void CollapsibleCard::animateTo(bool expanded)
{
    // A reversal in mid-run starts from where the spring is: folding at 0.4 turns the chevron back
    // from 36 degrees. Otherwise the run starts at the far end.
    const double from = animation_->state() == QAbstractAnimation::Running ? animation_->currentValue().toDouble()
                                                                           : (expanded ? 0.0 : 1.0);
    animation_->stop();
    if (expanded) {
        // setGraphicsEffect deletes any effect already on the content. The opacity starts at from,
        // so a resumed expansion does not flash.
        auto* fade = new QGraphicsOpacityEffect;
        fade->setOpacity(from);
        folded_->setGraphicsEffect(fade);
        folded_->show();
    } else {
        // Removing the effect deletes it, so a fade left by an interrupted expansion does not
        // linger.
        folded_->setGraphicsEffect(nullptr);
        folded_->hide();
    }
    animation_->setStartValue(from);
    animation_->setEndValue(expanded ? 1.0 : 0.0);
    animation_->start();
}

}  // namespace orvanta::design
