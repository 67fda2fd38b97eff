#include "framework/effect/FrameworkClasses.h"

#include "framework/core/ComponentSetting.h"
#include "framework/core/Disposeable.h"
#include "framework/core/FrameworkDomain.h"
#include "framework/core/IDisplayObject.h"
#include "framework/core/IManualSize.h"
#include "framework/core/ITipedDisplay.h"
#include "framework/core/StageReferance.h"
#include "framework/core/TipInterfaces.h"
#include "framework/effect/AddMovieEffect.h"
#include "framework/effect/AlphaShinerAnimation.h"
#include "framework/effect/BaseEffect.h"
#include "framework/effect/EffectColorType.h"
#include "framework/effect/EffectManager.h"
#include "framework/effect/EffectTypes.h"
#include "framework/effect/EffectUtils.h"
#include "framework/effect/IEffect.h"
#include "framework/effect/ShinerAnimation.h"
#include "framework/loader/BaseLoaderII.h"
#include "framework/loader/DataAnalyzer.h"
#include "framework/loader/DisplayLoader.h"
#include "framework/loader/DomainResourceLoad.h"
#include "framework/loader/FilterWordAnalyzer.h"
#include "framework/loader/LanguageAnalyzer.h"
#include "framework/loader/LoaderEventII.h"
#include "framework/loader/LoaderHeaderList.h"
#include "framework/loader/LoaderInfo.h"
#include "framework/loader/LoaderManagerII.h"
#include "framework/loader/LoaderPriority.h"
#include "framework/loader/LoaderSavingManager.h"
#include "framework/loader/ModuleLoader.h"
#include "framework/loader/UiConfigAnalyzer.h"
#include "framework/ui/controls/AbstractTextButton.h"
#include "framework/ui/controls/BaseButton.h"
#include "framework/ui/controls/Frame.h"
#include "framework/ui/controls/IconButton.h"
#include "framework/ui/core/Component.h"
#include "framework/ui/core/ComponentFactory.h"
#include "framework/ui/core/ComponentGroupManager.h"
#include "framework/ui/core/ComponentModel.h"
#include "framework/ui/events/ComponentEvent.h"
#include "framework/ui/events/FrameEvent.h"
#include "framework/ui/geom/InnerRectangle.h"
#include "framework/ui/geom/LockDirectionTypes.h"
#include "framework/ui/geom/OuterRectPos.h"
#include "framework/ui/image/CustomBitmap.h"
#include "framework/ui/image/Image.h"
#include "framework/ui/image/ScaleBitmapImage.h"
#include "framework/ui/layer/LayerManager.h"
#include "framework/ui/layer/SpriteLayer.h"
#include "framework/ui/layer/UISpriteLayer.h"
#include "framework/ui/text/FilterFrameText.h"
#include "framework/ui/tip/ShowTipManager.h"
#include "framework/ui/vo/DirectionPos.h"
#include "framework/utils/ClassUtils.h"
#include "framework/utils/Directions.h"
#include "framework/utils/DisplayUtils.h"
#include "framework/utils/ObjectUtils.h"
#include "framework/utils/PNGHitAreaFactory.h"
#include "framework/utils/StringUtils.h"
#include "platform/core/ApplicationDomain.h"

namespace com::quillsen {

void registerFrameworkClasses(ambrel::ApplicationDomain& domain) {
    // The domain the frameworks find their peers in by name (the stage
    // reference, the content loaders, the tip manager...) and the one style
    // sheets name their classes in; a factory that already exists when the
    // module registers again looks there too.
    auto self = domain.self<ambrel::ApplicationDomain>();
    utils::setFrameworkDomain(domain);
    utils::ClassUtils::setUiSourceDomain(self);

    // Area by area in the frameworks' order (core, utils, loader, ui,
    // effect), and within each area every base before the classes built on it.
    ui::ComponentSetting::declareClass(domain);
    toplevel::StageReferance::declareClass(domain);
    ui::core::IDisplayObject::declareClass(domain);
    ui::core::Disposeable::declareClass(domain);
    ui::core::ITipedDisplay::declareClass(domain);
    instance::IManualSize::declareClass(domain);
    ui::core::ITransformableTipedDisplay::declareClass(domain);
    ui::tip::IManualTipTargetSize::declareClass(domain);
    ui::tip::ITip::declareClass(domain);
    ui::tip::ITransformableTip::declareClass(domain);

    utils::ClassUtils::declareClass(domain);
    utils::StringUtils::declareClass(domain);
    utils::ObjectUtils::declareClass(domain);
    utils::DisplayUtils::declareClass(domain);
    utils::PNGHitAreaFactory::declareClass(domain);
    utils::Directions::declareClass(domain);

    loader::LoaderSavingManager::declareClass(domain);
    loader::DataAnalyzer::declareClass(domain);
    loader::LanguageAnalyzer::declareClass(domain);
    loader::FilterWordAnalyzer::declareClass(domain);
    loader::UiConfigAnalyzer::declareClass(domain);
    loader::data::LoaderInfo::declareClass(domain);
    loader::data::LoaderPriority::declareClass(domain);
    loaderii::LoaderEventII::declareClass(domain);
    loaderii::BaseLoaderII::declareClass(domain);
    loader::LoaderManagerII::declareClass(domain);
    loader::DisplayLoader::declareClass(domain);
    loader::ModuleLoader::declareClass(domain);
    loader::DomainResourceLoad::declareClass(domain);
    loader::LoaderHeaderList::declareClass(domain);

    events::ComponentEvent::declareClass(domain);
    ui::core::Component::declareClass(domain);
    ui::core::SpriteLayer::declareClass(domain);
    ui::core::UISpriteLayer::declareClass(domain);
    ui::LayerManager::declareClass(domain);
    geom::LockDirectionTypes::declareClass(domain);
    geom::InnerRectangle::declareClass(domain);
    geom::OuterRectPos::declareClass(domain);
    ui::image::CustomBitmap::declareClass(domain);
    ui::ComponentModel::declareClass(domain);
    ui::ComponentFactory::declareClass(domain);
    instance::ComponentGroupManager::declareClass(domain);
    ui::image::Image::declareClass(domain);
    ui::image::ScaleBitmapImage::declareClass(domain);
    ui::text::FilterFrameText::declareClass(domain);
    ui::controls::BaseButton::declareClass(domain);
    ui::controls::AbstractTextButton::declareClass(domain);
    ui::controls::IconButton::declareClass(domain);
    events::FrameEvent::declareClass(domain);
    ui::controls::Frame::declareClass(domain);
    ui::vo::DirectionPos::declareClass(domain);
    ui::ShowTipManager::declareClass(domain);

    effect::EffectTypes::declareClass(domain);
    effect::EffectColorType::declareClass(domain);
    effect::EffectUtils::declareClass(domain);
    effect::IEffect::declareClass(domain);
    effect::BaseEffect::declareClass(domain);
    effect::AddMovieEffect::declareClass(domain);
    effect::ShinerAnimation::declareClass(domain);
    effect::AlphaShinerAnimation::declareClass(domain);
    effect::EffectManager::declareClass(domain);
}

} // namespace com::quillsen
