/*
 * Keeps the gallery's whole style sheet as one XML string and parses it on request; Gallery hands
 * the root to ComponentFactory when it starts. Entries refer to each other by stylename:
 * gallery.TextButton names gallery.ButtonText as its text style, which in turn names the formats
 * gallery.Normal_t and gallery.Over_t from the sets. Renaming a stylename therefore means changing
 * its users here and in any code that asks for it. Attributes such as title and entries must match
 * the property names the classes register. Everything between the raw string's delimiters is sheet
 * text, so a C++ comment placed there would become part of the XML.
 */
#include "GalleryStyle.h"

namespace gallery {

namespace {

// Picture classes are the movie's image symbols (tools/gallery/movie.json.in).
constexpr const char* kSheet = R"xml(<style name="gallery" source="ui/zh_cn/swf/gallery.swf">
  <sets>
    <set type="flash.filters.GlowFilter" stylename="core.normal_f" args="0x000000,1,5,5,3"/>
    <set type="flash.filters.ColorMatrixFilter" stylename="core.DefaultFilter"
         args="1,0,0,0,0,0,1,0,0,0,0,0,1,0,0,0,0,0,1,0"/>
    <set type="flash.filters.ColorMatrixFilter" stylename="core.LightFilter"
         args="1,0,0,0,25,0,1,0,0,25,0,0,1,0,25,0,0,0,1,0"/>
    <set type="flash.filters.ColorMatrixFilter" stylename="core.GrayFilter"
         args="0.3,0.59,0.11,0,0,0.3,0.59,0.11,0,0,0.3,0.59,0.11,0,0,0,0,0,1,0"/>
    <set type="flash.filters.BlurFilter" stylename="gallery.Blur" args="4,4,2"/>
    <set type="flash.filters.DropShadowFilter" stylename="gallery.Shadow" args="4,45,0x000000,0.6,6,6"/>
    <set type="flash.text.TextFormat" stylename="gallery.Title_t" args="_sans,20,0xffe186,true,,,,,center"/>
    <set type="flash.text.TextFormat" stylename="gallery.Caption_t" args="_sans,14,0xffffff"/>
    <set type="flash.text.TextFormat" stylename="gallery.Text_t" args="_sans,22,0xffe186"/>
    <set type="flash.text.TextFormat" stylename="gallery.Normal_t" args="_sans,18,0xffffff"/>
    <set type="flash.text.TextFormat" stylename="gallery.Over_t" args="_sans,18,0xffd24a,true"/>
    <set type="flash.text.TextFormat" stylename="gallery.Input_t" args="_sans,18,0xfddf50,,,,,,center"/>
    <set type="flash.geom.Point" stylename="gallery.Origin" args="20,30"/>
    <set type="flash.geom.Rectangle" stylename="gallery.Area" args="0,0,300,200"/>
    <set type="com.quillsen.geom.InnerRectangle" stylename="gallery.Inset" args="10,10,10,10,0"/>
    <set type="com.quillsen.geom.OuterRectPos" stylename="gallery.TitlePos" args="0,12,1"/>
  </sets>
  <bitmaps>
    <bitmapData resourceLink="asset.gallery.ButtonBack" stylename="asset.gallery.ButtonBack"/>
    <bitmapData resourceLink="asset.gallery.InputBack" stylename="asset.gallery.InputBack" x="0" y="0"/>
    <bitmapData resourceLink="asset.gallery.WindowBack" stylename="asset.gallery.WindowBack"/>
    <bitmapData resourceLink="asset.gallery.IconStar" stylename="asset.gallery.IconStar"/>
    <bitmapData resourceLink="asset.gallery.IconClose" stylename="asset.gallery.IconClose"/>
    <bitmapData resourceLink="asset.gallery.IconGem" stylename="asset.gallery.IconGem"/>
    <bitmap resourceLink="asset.gallery.GemBitmap" stylename="asset.gallery.GemBitmap"/>
  </bitmaps>
  <customDisplay>
    <custom classname="flash.display.Sprite" stylename="gallery.Board" x="20" y="70"/>
  </customDisplay>
  <components>
    <component classname="gallery.Window" stylename="gallery.ModalWindow" title="Modal window (black ground)"
               width="460" height="300"/>
    <component classname="gallery.Window" stylename="gallery.BigWindow" title="1000 x 600 window"
               width="1000" height="600"/>
    <component classname="gallery.Window" stylename="gallery.SmallWindow" title="Window"
               width="300" height="200"/>
    <component classname="gallery.Menu" stylename="gallery.Menu" entries="Inventory|Skills|Map|Settings"
               width="200" height="136"/>
    <component classname="com.quillsen.ui.image.Image" stylename="gallery.Star" resourceLink="asset.gallery.IconStar"
               filterString="core.DefaultFilter,core.LightFilter,core.DefaultFilter,core.GrayFilter"/>
    <component classname="com.quillsen.ui.image.ScaleBitmapImage" stylename="gallery.InputBack"
               resourceLink="asset.gallery.InputBack" scaleGridString="10,10,63,18" width="248" height="53"/>
    <component classname="com.quillsen.ui.image.ScaleBitmapImage" stylename="gallery.PanelBack"
               resourceLink="asset.gallery.WindowBack" scaleGridString="32,32,64,64" width="300" height="140"/>
    <component classname="com.quillsen.ui.text.FilterFrameText" stylename="gallery.Text" textFormatStyle="gallery.Text_t"
               filterString="core.normal_f" autoSize="none" width="460" height="36"/>
    <component classname="com.quillsen.ui.text.FilterFrameText" stylename="gallery.Short" textFormatStyle="gallery.Normal_t"
               isAutoFitLength="true" autoSize="none" width="220" height="30"/>
    <component classname="com.quillsen.ui.text.FilterFrameText" stylename="gallery.Grow" textFormatStyle="gallery.Normal_t"
               autoSize="none" width="60" height="20"/>
    <component classname="com.quillsen.ui.text.FilterFrameText" stylename="gallery.FrameText"
               textFormatStyle="gallery.Normal_t,gallery.Over_t" autoSize="none" width="220" height="30"/>
    <component classname="com.quillsen.ui.text.FilterFrameText" stylename="gallery.NameInput" textFormatStyle="gallery.Input_t"
               autoSize="none" type="input" selectable="true" filterString="core.normal_f" width="227" height="32"/>
    <component classname="com.quillsen.ui.image.ScaleBitmapImage" stylename="gallery.ButtonBack9"
               resourceLink="asset.gallery.ButtonBack" scaleGridString="14,14,106,26"/>
    <component classname="com.quillsen.ui.text.FilterFrameText" stylename="gallery.ButtonText"
               textFormatStyle="gallery.Normal_t,gallery.Over_t,gallery.Normal_t,gallery.Normal_t" autoSize="left"/>
    <component classname="com.quillsen.ui.controls.IconButton" stylename="gallery.StarButton"
               backStyle="asset.gallery.ButtonBack" iconStyle="asset.gallery.IconStar" iconInnerRectString="28,28,6,0,9"
               displacement="true" filterString="core.DefaultFilter,core.LightFilter,core.DefaultFilter,core.GrayFilter"
               width="120" height="40" buttonMode="true" iconFrameChange="true"/>
    <component classname="com.quillsen.ui.controls.IconButton" stylename="gallery.HoldButton"
               backStyle="asset.gallery.ButtonBack" iconStyle="asset.gallery.IconGem" iconInnerRectString="32,32,4,0,9"
               filterString="core.DefaultFilter,core.LightFilter,core.DefaultFilter,core.GrayFilter" pressEnable="true"
               width="120" height="40"/>
    <component classname="com.quillsen.ui.controls.AbstractTextButton" stylename="gallery.TextButton"
               backStyle="gallery.ButtonBack9" textStyle="gallery.ButtonText" backgoundInnerRectString="24,-72,8,-24"
               filterString="core.DefaultFilter,core.LightFilter,core.DefaultFilter,core.GrayFilter"/>
    <component classname="com.quillsen.ui.image.ScaleBitmapImage" stylename="gallery.FrameBack"
               resourceLink="asset.gallery.WindowBack" scaleGridString="32,32,64,64"/>
    <component classname="com.quillsen.ui.controls.BaseButton" stylename="gallery.CloseButton"
               backStyle="asset.gallery.IconClose" filterString="core.DefaultFilter,core.LightFilter,core.DefaultFilter,core.GrayFilter"
               width="24" height="24"/>
    <component classname="com.quillsen.ui.text.FilterFrameText" stylename="gallery.FrameTitle"
               textFormatStyle="gallery.Over_t" autoSize="left"/>
    <component classname="com.quillsen.ui.controls.Frame" stylename="gallery.Frame" backStyle="gallery.FrameBack"
               closestyle="gallery.CloseButton" closeInnerRectString="24,16,16,24,14" moveInnerRectString="0,0,0,48,1"
               titleStyle="gallery.FrameTitle" titleText="Frame window" titleOuterRectPosString="0,14,1"
               containerX="0" containerY="0" escEnable="true" enterEnable="true" moveEnable="true" width="420" height="260"/>
  </components>
</style>)xml";

} // namespace

// Nothing is cached: the string is parsed afresh each time and the caller owns the result, so
// changing one returned tree affects neither kSheet nor a later call. The compiler sees only a
// string, so a slip in the markup first shows when this runs, which for the gallery is during its
// start on the stage.
ambrel::util::Xml GalleryStyle::getXML() { return ambrel::util::Xml::parse(kSheet); }

} // namespace gallery
