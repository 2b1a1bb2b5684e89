// The digest that names an unpacked zip: the standard's own examples, whatever pieces the bytes come in.
#include "platform/files/Sha256.h"

#include <gtest/gtest.h>

#include "support/Files.h"
#include "support/TempFolder.h"

namespace {

TEST(Sha256, GivesTheStandardsDigestsWhateverPiecesTheBytesComeIn) {
    struct Case {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the block it ends in.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    platform::test::TempFolder dir{"sha256"};
    for (const Case& c : cases) {
        EXPECT_EQ(platform::Sha256::Of(c.text), c.digest) << c.text.size();
        // In pieces of 1, 63 and 65 bytes, and read from a file.
        for (std::size_t piece : {1u, 63u, 65u}) {
            platform::Sha256 digest;
            for (std::size_t at = 0; at < c.text.size(); at += piece)
                digest.Add(c.text.data() + at, std::min(piece, c.text.size() - at));
            EXPECT_EQ(digest.Hex(), c.digest) << c.text.size() << " in pieces of " << piece;
        }
        platform::test::WriteFile(dir / "bytes", c.text);
        EXPECT_EQ(platform::Sha256::OfFile(dir / "bytes"), c.digest);
    }
    EXPECT_EQ(platform::Sha256::OfFile(dir / "missing"), "");
}

}  // namespace
