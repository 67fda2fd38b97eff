/*
 * Checks the signed envelope around code modules and the keys that decide whether it is accepted.
 * sign puts a header of kHeaderBytes in front of the module; verify tests the whole against a
 * CodeTrust and gives back the module, or throws. The remaining tests follow keys through files:
 * private keys created on first use, lists of public keys, and the list an application package
 * carries.
 */
#include "platform/movie/CodeSignature.h"
#include "platform/fs/Paths.h"
#include "platform/movie/MovieError.h"

#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace ambrel;
using util::Bytes;
namespace fs = std::filesystem;

namespace {

// Owns a unique folder and removes it with its contents even when an ASSERT leaves the test early.
// Do not copy it, since each copy would delete the same folder.
struct TempDir {
    fs::path path;
    TempDir() {
        char tmpl[] = "/tmp/ambrel-sig-XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

// The four ELF magic bytes and 200 bytes of filler, 204 in all. The cast keeps the low byte, so i
// = 37 gives 259 and stores 3.
const Bytes kModule = [] {
    Bytes b{0x7f, 'E', 'L', 'F'};
    for (int i = 0; i < 200; ++i) b.push_back(static_cast<std::uint8_t>(i * 7));
    return b;
}();

} // namespace

TEST(CodeSignature, SignedCodeVerifiesAgainstItsKeyOnly) {
    auto key = SigningKey::generate();
    auto other = SigningKey::generate();
    auto signedCode = CodeSignature::sign(kModule, key);
    ASSERT_EQ(signedCode.size(), CodeSignature::kHeaderBytes + kModule.size());

    // The matching key comes second, so verify has to try more than the first one.
    CodeTrust trust({other.publicKey(), key.publicKey()});
    auto module = CodeSignature::verify(signedCode, trust, "main");
    EXPECT_EQ(Bytes(module.begin(), module.end()), kModule);

    CodeTrust onlyOther({other.publicKey()});
    EXPECT_THROW(CodeSignature::verify(signedCode, onlyOther, "main"), CodeSignatureError);
    // An empty list must refuse all code, not switch the check off.
    CodeTrust none(std::vector<PublicKey>{});
    EXPECT_THROW(CodeSignature::verify(signedCode, none, "main"), CodeSignatureError);
}

TEST(CodeSignature, AnyChangedByteOrMissingEnvelopeIsRefused) {
    auto key = SigningKey::generate();
    CodeTrust trust({key.publicKey()});
    auto signedCode = CodeSignature::sign(kModule, key);
    // Every byte of the envelope and the module matters.
    for (std::size_t at : {std::size_t(0), std::size_t(4), std::size_t(5), std::size_t(10), std::size_t(40),
                           std::size_t(101), CodeSignature::kHeaderBytes, signedCode.size() - 1}) {
        auto changed = signedCode;
        // Flipping one bit changes the byte whatever it held. The last two positions are the first
        // and last bytes of the module, the others lie in the header.
        changed[at] ^= 0x01;
        EXPECT_THROW(CodeSignature::verify(changed, trust, "main"), CodeSignatureError) << "byte " << at;
    }
    EXPECT_THROW(CodeSignature::verify(kModule, trust, "main"), CodeSignatureError) << "unsigned";
    auto cut = Bytes(signedCode.begin(), signedCode.end() - 1);
    EXPECT_THROW(CodeSignature::verify(cut, trust, "main"), CodeSignatureError) << "cut";
    try {
        CodeSignature::verify(kModule, trust, "blockname");
        FAIL() << "unsigned code was accepted";
    } catch (const CodeSignatureError& e) {
        // The message has to name the module and say it is unsigned, so that a missing signature
        // can be told from a bad one.
        EXPECT_NE(std::string(e.what()).find("blockname"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("not signed"), std::string::npos);
    }
}

TEST(SigningKey, CreatedOnFirstUseOwnerOnlyAndStableAfterwards) {
    TempDir dir;
    auto pem = dir.path / "keys" / "code.key";
    auto first = SigningKey::loadOrCreate(pem);
    struct stat st {};
    ASSERT_EQ(::stat(pem.c_str(), &st), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto again = SigningKey::loadOrCreate(pem);
    // Equal keys show that the second call read the file and did not generate a new pair.
    EXPECT_EQ(first.publicKey(), again.publicKey());
    auto fromPub = CodeTrust::readKeyFile(publicKeyFileFor(pem));
    ASSERT_EQ(fromPub.size(), 1u);
    EXPECT_EQ(fromPub[0], first.publicKey());
    EXPECT_THROW(first.save(pem), MovieError) << "never overwrites a key";
}

TEST(CodeTrust, KeyFileTakesCommentsAndRefusesBadLines) {
    TempDir dir;
    auto k1 = SigningKey::generate().publicKey(), k2 = SigningKey::generate().publicKey();
    {
        std::ofstream out(dir.path / "keys.txt");
        // Puts the tolerated forms in one file: a comment line, a blank line, indentation, a
        // comment after a key and a CRLF ending. Order is kept, k1 before k2.
        out << "# trusted keys\n\n  " << k1.toHex() << "  # development\n" << k2.toHex() << "\r\n";
    }
    auto keys = CodeTrust::readKeyFile(dir.path / "keys.txt");
    EXPECT_EQ(keys, (std::vector<PublicKey>{k1, k2}));
    {
        std::ofstream out(dir.path / "bad.txt");
        // The good first line does not rescue the file: one bad line refuses all of it.
        out << k1.toHex() << "\nnot-a-key\n";
    }
    EXPECT_THROW(CodeTrust::readKeyFile(dir.path / "bad.txt"), MovieError);
    // Reading a named file that is missing is an error, whereas an application package without a
    // key file simply yields an empty list, as the next test shows.
    EXPECT_THROW(CodeTrust::readKeyFile(dir.path / "missing.txt"), MovieError);
}

TEST(CodeTrust, ApplicationKeysComeFromThePackageUnlessSet) {
    testsupport::FreshPlatform fresh;
    TempDir dir;
    Paths::setApplicationDirectory(dir.path);
    auto& trust = CodeTrust::application();
    trust.resetToDefault();
    EXPECT_TRUE(trust.keys().empty()) << "no key file: nothing is trusted";

    auto key = SigningKey::generate();
    // The reset comes before the file is written and the key is still found, so keys are read when
    // first needed after a reset, not by the reset itself.
    trust.resetToDefault();
    std::ofstream(dir.path / CodeTrust::KEY_FILE) << key.publicKey().toHex() << "\n";
    EXPECT_TRUE(trust.trusts(key.publicKey()));
    auto signedCode = CodeSignature::sign(kModule, key);
    EXPECT_NO_THROW(CodeSignature::verify(signedCode, trust, "main"));

    auto hostKey = SigningKey::generate();
    // setKeys replaces the list and does not add to it, so code accepted a moment ago is now
    // refused although its signature has not changed.
    trust.setKeys({hostKey.publicKey()});
    EXPECT_FALSE(trust.trusts(key.publicKey())) << "keys set by the host replace the package's";
    EXPECT_THROW(CodeSignature::verify(signedCode, trust, "main"), CodeSignatureError);
}
