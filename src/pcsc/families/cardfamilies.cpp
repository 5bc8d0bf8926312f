#include "cardfamilies.h"

#include "i2cfamily.h"
#include "sle4442.h"

#include <array>

namespace cardfamilies {

std::span<const FamilyCommands* const> all()
{
    static const I2cCommands kI2c;
    static const Sle4442Commands kSle4442;
    static const std::array<const FamilyCommands*, 2> kAll{&kI2c, &kSle4442};
    return kAll;
}

const FamilyCommands& first()
{
    return *all().front();
}

const FamilyCommands* claiming(std::span<const FamilyCommands* const> families,
                               const QByteArray& atr)
{
    for (const FamilyCommands* f : families) {
        if (f->givesAtr(atr))
            return f;
    }
    return nullptr;
}

} // namespace cardfamilies
