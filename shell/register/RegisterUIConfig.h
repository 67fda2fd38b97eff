#pragma once
// The one style sheet the shell writes itself: "mainloadingii", which places
// and styles every part of the character creation screen. Its pictures and
// drawn clips are classes of the UI module "mainloadingii", loaded into the
// shell's code domain before the sheet is given to the component factory.
#include "platform/core/ClassDef.h"
#include "platform/core/Object.h"
#include "platform/util/Xml.h"

#include <string>

namespace register_ {

class RegisterUIConfig : public ambrel::Object {
public:
    static constexpr const char* kClassName = "register.RegisterUIConfig";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr const char* SHEET_NAME = "mainloadingii";

    // A new copy of the sheet on every call.
    ambrel::util::Xml getXML() const;
    // The sheet as text.
    static const std::string& sheetText();

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

} // namespace register_
