// A secret text is wiped wherever it lived, also inside the string itself.
#include "core/secret_string.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

TEST(SecretString, ASecretIsWipedWhereverItLived) {
    TQvSecretString secret = "short";
    const char* inside = secret.data();
    WipeSecret(secret);
    EXPECT_TRUE(secret.empty());
    EXPECT_EQ(std::string(inside, 5), std::string(5, '\0'));
}

}  // namespace
}  // namespace qv
