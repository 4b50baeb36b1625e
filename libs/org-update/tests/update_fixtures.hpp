/*
 * Turns a list of Entry values into the bytes of a zip held in a string, so a test can describe an
 * archive without touching the disk. SigningKey owns a private key for the life of the object and
 * gives out text: its raw public key and signatures over whatever bytes it is handed, such as an
 * archive string, both passed through base64(). Opening the archive and writing headers are
 * checked with gtest expectations, so a failure there is reported against the running test.
 */
#pragma once
// What the update tests build for themselves: zip archives made with
// libarchive in memory, an Ed25519 key pair made with OpenSSL, signatures.
#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace update_test {

struct Entry {
    enum class Kind { file, dir, symlink, hardlink };
    std::string path;
    std::string content;  // link target for links
    Kind kind = Kind::file;
    // Not used for directories: make_archive gives those 0755 whatever is set here.
    unsigned mode = 0644;
};

inline Entry file(std::string path, std::string content, unsigned mode = 0644) {
    return {std::move(path), std::move(content), Entry::Kind::file, mode};
}
inline Entry exe(std::string path, std::string content) { return file(std::move(path), std::move(content), 0755); }

// A zip of the entries, built in memory.
inline std::string make_archive(const std::vector<Entry>& entries) {
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    // 4 << 20 is 4,194,304 bytes. libarchive writes into this block and does not grow it, so the
    // finished zip, headers included, has to fit.
    std::vector<char> buffer(4 << 20);
    std::size_t used = 0;
    EXPECT_EQ(archive_write_open_memory(a, buffer.data(), buffer.size(), &used), ARCHIVE_OK);
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.c_str());
        switch (e.kind) {
            case Entry::Kind::file:
                archive_entry_set_filetype(entry, AE_IFREG);
                archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
                break;
            case Entry::Kind::dir: archive_entry_set_filetype(entry, AE_IFDIR); break;
            case Entry::Kind::symlink:
                archive_entry_set_filetype(entry, AE_IFLNK);
                archive_entry_set_symlink(entry, e.content.c_str());
                break;
            case Entry::Kind::hardlink:
                archive_entry_set_filetype(entry, AE_IFREG);
                // A hard link stays a regular file to libarchive; the link target is what marks
                // it, and no body follows.
                archive_entry_set_hardlink(entry, e.content.c_str());
                break;
        }
        archive_entry_set_perm(entry, e.kind == Entry::Kind::dir ? 0755 : e.mode);
        EXPECT_EQ(archive_write_header(a, entry), ARCHIVE_OK) << archive_error_string(a);
        // For links the content is the target, already set on the entry, so it must not be written
        // as a body too.
        if (e.kind == Entry::Kind::file && !e.content.empty())
            archive_write_data(a, e.content.data(), e.content.size());
        archive_entry_free(entry);
    }
    // Closing writes the zip's central directory, so used has its final value only after this.
    archive_write_close(a);
    archive_write_free(a);
    return std::string(buffer.data(), used);
}

inline std::string base64(std::string_view bytes) {
    // The extra byte is for the terminating NUL that EVP_EncodeBlock writes. For a 32-byte key
    // this is 4 * 11 + 1 = 45; the call returns 44, and the resize drops the NUL.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// A fresh Ed25519 key pair.
class SigningKey {
public:
    SigningKey() {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &key_);
        EVP_PKEY_CTX_free(ctx);
    }
    ~SigningKey() { EVP_PKEY_free(key_); }
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;

    std::string public_base64() const {
        unsigned char raw[32];
        std::size_t n = sizeof raw;
        EVP_PKEY_get_raw_public_key(key_, raw, &n);
        return base64(std::string_view(reinterpret_cast<const char*>(raw), n));
    }
    std::string sign(std::string_view data) const {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // The digest argument stays null because Ed25519 does its own hashing; it also takes the
        // message in one EVP_DigestSign call, not in updates.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_);
        unsigned char sig[64];
        std::size_t n = sizeof sig;
        EVP_DigestSign(ctx, sig, &n, reinterpret_cast<const unsigned char*>(data.data()), data.size());
        EVP_MD_CTX_free(ctx);
        return base64(std::string_view(reinterpret_cast<const char*>(sig), n));
    }

private:
    EVP_PKEY* key_ = nullptr;
};

}  // namespace update_test
