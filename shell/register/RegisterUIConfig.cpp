/*
 * Supplies the layout and styles of the creation screen as one XML text built into the program,
 * parsed on request and offered to other code through a declared class. Entries are found by
 * stylename, while classname or resourceLink says what is made; the two need not match, as
 * "register.ChooseView" is listed under "mainloadingii.register.ChooseView". Entries also refer to
 * each other by stylename: a button names its background, icon and four filters, and a text field
 * names its text format. Renaming a style therefore means changing each reference in the sheet and
 * the constants in MainFigureView.h that repeat it.
 */
#include "shell/register/RegisterUIConfig.h"

#include "platform/util/XmlObject.h"

namespace register_ {

namespace {

// Positions are relative to the parent view: the creation screen for its
// background, star clip, choice panel, portrait panel and name panel; the
// choice panel for its background, tiles, job icons, hint and confirm
// button; the name panel for its parts. The three buttons light up under
// the pointer and turn grey when disabled (one filter set per button
// frame: normal, over, pressed, disabled).
constexpr const char* kSheet = R"xml(<style name="mainloadingii" source="ui/zh_cn/swf/mainloadingii.swf">
  <sets>
    <set type="flash.filters.GlowFilter" stylename="core.normal_f" args="0x000000,1,5,5,3"/>
    <set type="flash.filters.ColorMatrixFilter" stylename="core.DefaultFilter" args="1,0,0,0,0,0,1,0,0,0,0,0,1,0,0,0,0,0,1,0"/>
    <set type="flash.filters.ColorMatrixFilter" stylename="core.LightFilter" args="1,0,0,0,25,0,1,0,0,25,0,0,1,0,25,0,0,0,1,0"/>
    <set type="flash.filters.ColorMatrixFilter" stylename="core.GrayFilter" args="0.3,0.59,0.11,0,0,0.3,0.59,0.11,0,0,0.3,0.59,0.11,0,0,0,0,0,1,0"/>
    <set type="flash.filters.ColorMatrixFilter" stylename="core.DarkGrayFilter" args="0.1,0.59,0.11,0,0,0.1,0.59,0.11,0,0,0.1,0.59,0.11,0,0,0,0,0,1,0"/>
    <set type="flash.filters.ColorMatrixFilter" stylename="core.DarkFilter" args="0.8,0,0,0,6.1,0,0.8,0,0,6.1,0,0,0.8,0,6.1,0,0,0,1,0"/>
    <set type="flash.text.TextFormat" stylename="mainloadingii.register.InputTxt_t" args="Arial,18,0xfddf50,,,,,,center"/>
    <set type="flash.text.TextFormat" stylename="mainloadingii.register.AlertTxt_t" args="Arial,16,0xff2929,,,,,,center"/>
  </sets>
  <bitmaps>
    <bitmapData resourceLink="asset.mainloadingii.register.BackBTn" stylename="asset.mainloadingii.register.BackBTn"/>
    <bitmapData resourceLink="asset.mainloadingii.register.BackTxt" stylename="asset.mainloadingii.register.BackTxt"/>
    <bitmapData resourceLink="asset.mainloadingii.register.ChooseBack" stylename="asset.mainloadingii.register.ChooseBack" width="658" height="260" alpha="1" scaleX="1" scaleY="1"/>
    <bitmapData resourceLink="asset.mainloadingii.register.ConfirmTxt" stylename="asset.mainloadingii.register.ConfirmTxt"/>
    <bitmapData resourceLink="asset.mainloadingii.register.EnterBack" stylename="asset.mainloadingii.register.EnterBack"/>
    <bitmapData resourceLink="asset.mainloadingii.register.EnterTxt" stylename="asset.mainloadingii.register.EnterTxt"/>
    <bitmapData resourceLink="asset.mainloadingii.register.InputBack" stylename="asset.mainloadingii.register.InputBack" x="0" y="0"/>
    <bitmapData resourceLink="asset.mainloadingii.register.JobIcon_1" stylename="asset.mainloadingii.register.JobIcon_1" width="218" height="36" x="46" y="6" alpha="1" scaleX="1" scaleY="1"/>
    <bitmapData resourceLink="asset.mainloadingii.register.JobIcon_2" stylename="asset.mainloadingii.register.JobIcon_2" width="166" height="44" x="233" y="218" alpha="1" scaleX="1" scaleY="1"/>
    <bitmapData resourceLink="asset.mainloadingii.register.JobIcon_3" stylename="asset.mainloadingii.register.JobIcon_3" width="213" height="44" x="439" y="1" alpha="1" scaleX="1" scaleY="1"/>
    <bitmapData resourceLink="asset.mainloadingii.register.MainFigureBack" stylename="asset.mainloadingii.register.MainFigureBack" x="0" y="0"/>
    <bitmapData resourceLink="asset.mainloadingii.register.RoleIconMask" stylename="asset.mainloadingii.register.RoleIconMask"/>
    <bitmapData resourceLink="asset.mainloadingii.register.RoleIcon_1" stylename="asset.mainloadingii.register.RoleIcon_1" x="-158" y="0"/>
    <bitmapData resourceLink="asset.mainloadingii.register.RoleIcon_2" stylename="asset.mainloadingii.register.RoleIcon_2" x="-158" y="0"/>
    <bitmapData resourceLink="asset.mainloadingii.register.RoleIcon_3" stylename="asset.mainloadingii.register.RoleIcon_3" x="-158" y="0"/>
    <bitmapData resourceLink="asset.mainloadingii.register.RoleIcon_4" stylename="asset.mainloadingii.register.RoleIcon_4" x="-158" y="0"/>
    <bitmapData resourceLink="asset.mainloadingii.register.RoleIcon_5" stylename="asset.mainloadingii.register.RoleIcon_5" x="-158" y="0"/>
    <bitmapData resourceLink="asset.mainloadingii.register.RoleIcon_6" stylename="asset.mainloadingii.register.RoleIcon_6" x="-158" y="0"/>
    <bitmapData resourceLink="asset.mainloadingii.register.RoleNameBack" stylename="asset.mainloadingii.register.RoleNameBack" x="142" y="40" width="86" height="26" alpha="1" scaleX="1" scaleY="1"/>
    <bitmapData resourceLink="asset.mainloadingii.register.SelectRoleAlert" stylename="asset.mainloadingii.register.SelectRoleAlert" x="234" y="280"/>
  </bitmaps>
  <customDisplay>
    <custom classname="asset.mainloadingii.register.MainFigureBackStar" stylename="asset.mainloadingii.register.MainFigureBackStar" x="440" y="257"/>
    <custom classname="asset.mainloadingii.register.InputNameBack" stylename="asset.mainloadingii.register.InputNameBack" x="0" y="0"/>
    <custom classname="asset.mainloadingii.register.RoleInfoChangeMC" stylename="mainloadingii.register.RoleInfoChangeMC" x="0" y="0"/>
    <custom classname="asset.mainloadingii.register.RoleSelectEffect" stylename="asset.mainloadingii.register.RoleSelectEffect" x="40"/>
    <custom classname="asset.mainloadingii.register.SelectRoleAlertBack" stylename="asset.mainloadingii.register.SelectRoleAlertBack" x="33" y="270"/>
    <custom classname="asset.mainloadingii.register.RoleIconSelect" stylename="asset.mainloadingii.register.RoleIconSelect"/>
    <custom classname="register.ChooseView" stylename="mainloadingii.register.ChooseView" x="342" y="89" alpha="1" isFollowMouse="true" mouseChildren="true" mouseEnabled="true" scaleX="1" scaleY="1"/>
    <custom classname="register.InputNameView" stylename="mainloadingii.register.InputNameView" x="371" y="173" alpha="1" isFollowMouse="true" mouseChildren="true" mouseEnabled="true" scaleX="1" scaleY="1"/>
    <custom classname="register.RoleInfoView" stylename="mainloadingii.register.RoleInfoView" x="30" y="0"/>
    <custom classname="register.RoleItem" stylename="mainloadingii.register.RoleItem5" x="406" y="24" index="5" alpha="1" buttonMode="true" isFollowMouse="true" mouseEnabled="true" scaleX="1" scaleY="1"/>
    <custom classname="register.RoleItem" stylename="mainloadingii.register.RoleItem1" x="13" y="26" index="1" alpha="1" buttonMode="true" isFollowMouse="true" mouseEnabled="true" scaleX="1" scaleY="1"/>
    <custom classname="register.RoleItem" stylename="mainloadingii.register.RoleItem6" x="504" y="24" index="6" alpha="1" buttonMode="true" isFollowMouse="true" mouseEnabled="true" scaleX="1" scaleY="1"/>
    <custom classname="register.RoleItem" stylename="mainloadingii.register.RoleItem2" x="112" y="26" index="2" alpha="1" buttonMode="true" isFollowMouse="true" mouseEnabled="true" scaleX="1" scaleY="1"/>
    <custom classname="register.RoleItem" stylename="mainloadingii.register.RoleItem4" x="309" y="15" index="4" alpha="1" buttonMode="true" isFollowMouse="true" mouseEnabled="true" scaleX="1" scaleY="1"/>
    <custom classname="register.RoleItem" stylename="mainloadingii.register.RoleItem3" x="211" y="14" index="3" alpha="1" buttonMode="true" isFollowMouse="true" mouseEnabled="true" scaleX="1" scaleY="1"/>
  </customDisplay>
  <components>
    <component stylename="mainloadingii.register.BackBtn" classname="com.quillsen.ui.controls.IconButton" backStyle="asset.mainloadingii.register.BackBTn" iconStyle="asset.mainloadingii.register.BackTxt" iconInnerRectString="1,39,31,14,13" displacement="true" filterString="core.DefaultFilter,core.LightFilter,core.DefaultFilter,core.GrayFilter" x="470" y="133" width="40" height="40" autoSizeAble="true" buttonMode="true" enable="true" iconFrameChange="true" isFollowMouse="true" mouseEnabled="true" alpha="1" scaleX="1" scaleY="1"/>
    <component stylename="mainloadingii.register.EnterBtn" classname="com.quillsen.ui.controls.IconButton" backStyle="asset.mainloadingii.register.EnterBack" iconStyle="asset.mainloadingii.register.EnterTxt" iconInnerRectString="15,191,16,35,13" displacement="true" filterString="core.DefaultFilter,core.LightFilter,core.DefaultFilter,core.GrayFilter" x="191" y="121" width="221" height="67" autoSizeAble="true" buttonMode="true" enable="true" iconFrameChange="true" isFollowMouse="true" mouseEnabled="true" alpha="1" scaleX="1" scaleY="1"/>
    <component stylename="mainloadingii.register.ChooseView.ConfirmBtn" classname="com.quillsen.ui.controls.IconButton" backStyle="asset.mainloadingii.register.EnterBack" iconStyle="asset.mainloadingii.register.ConfirmTxt" iconInnerRectString="36,148,18,31,13" displacement="true" filterString="core.DefaultFilter,core.LightFilter,core.DefaultFilter,core.GrayFilter" x="228" y="387" width="221" height="67" autoSizeAble="true" buttonMode="true" enable="true" enableHtml="false" iconFrameChange="true" isFollowMouse="true" mouseChildren="false" mouseEnabled="true" pressEnable="false" tipGapH="0" tipGapV="0" alpha="1" scaleX="1" scaleY="1"/>
    <component stylename="mainloadingii.register.InputBack" classname="com.quillsen.ui.image.ScaleBitmapImage" resourceLink="asset.mainloadingii.register.InputBack" scaleGridString="10,10,63,18" x="239" y="27" width="248" height="53" isFollowMouse="true" mouseChildren="true" mouseEnabled="true" alpha="1" scaleX="1" scaleY="1"/>
    <component stylename="mainloadingii.register.AlertTxt" classname="com.quillsen.ui.text.FilterFrameText" textFormatStyle="mainloadingii.register.AlertTxt_t" autoSize="none" type="dynamic" selectable="true" x="119" y="81" width="485" height="20" alpha="1" scaleX="1" scaleY="1"/>
    <component stylename="mainloadingii.register.InputTxt" classname="com.quillsen.ui.text.FilterFrameText" textFormatStyle="mainloadingii.register.InputTxt_t" autoSize="none" type="input" selectable="true" filterString="core.normal_f" x="249" y="40" width="227" height="32" alpha="1" scaleX="1" scaleY="1"/>
  </components>
</style>)xml";

} // namespace

const std::string& RegisterUIConfig::sheetText() {
    static const std::string text = kSheet;
    return text;
}

// Parses the whole text again on each call, so a caller that needs the sheet often does better to
// keep the result. The compiler sees only a string: a missing quote or an unclosed element in the
// sheet shows up when this runs, not when the program is built. In the filter sets, each group of
// five numbers makes one output channel, the fifth being added: the light filter turns a red of
// 100 into 125, and the grey one turns 200, 100, 50 into about 124 on all three channels.
ambrel::util::Xml RegisterUIConfig::getXML() const { return ambrel::util::Xml::parse(sheetText()); }

// Lets code that knows the class only by name make an instance and ask it for the sheet. getXML is
// an instance method here, so the declared constructor is needed, unlike in NewbieSPHelper, where
// the calls are static. The raw form ignores its arguments and hands over the root style element
// wrapped as a value, not the Xml object that the C++ method returns. SHEET_NAME is declared on
// the class itself and can be read without an instance.
ambrel::ClassRef RegisterUIConfig::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<RegisterUIConfig>(kClassName)
        .constructor<>()
        .methodRaw("getXML",
                   [](RegisterUIConfig& c, const ambrel::Args&) { return ambrel::toValue(c.getXML().root()); })
        .staticConstant("SHEET_NAME", SHEET_NAME)
        .registerIn(domain);
}

} // namespace register_
