// The EPPM client over TLS: refused with the system's store, accepted with a certificate authority made
// here (added only through the test seam), and refused for a host name the certificate does not name.
#include <cstdio>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "fake_eppm_server.hpp"
#include "norvo/connectors/eppm_test_seam.hpp"
#include "norvo/test_support/temp_dir.hpp"

namespace norvo::connectors {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

Key new_key() { return Key(EVP_EC_gen("P-256"), EVP_PKEY_free); }

void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  ASSERT_NE(ext, nullptr);
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

Cert make_cert(EVP_PKEY* key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key, bool ca, long serial) {
  Cert cert(X509_new(), X509_free);
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
  X509* signer = issuer ? issuer : cert.get();
  if (ca) {
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(cert.get(), signer, NID_subject_alt_name, "DNS:localhost");
    add_extension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
  }
  X509_sign(cert.get(), issuer_key, EVP_sha256());
  return cert;
}

std::string pem_of(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  std::string out(data, static_cast<size_t>(n));
  BIO_free(bio);
  return out;
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

std::string key_pem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  std::string out(data, static_cast<size_t>(n));
  BIO_free(bio);
  return out;
}

TEST(EppmTls, VerifiedAgainstTheStoreOrTheTestAuthority) {
  const test_support::TempDir folder;
  const std::filesystem::path& dir = folder.path();
  Key ca_key = new_key();
  Key server_key = new_key();
  ASSERT_TRUE(ca_key && server_key);
  Cert ca = make_cert(ca_key.get(), "Norvo test authority", nullptr, ca_key.get(), true, 1);
  Cert leaf = make_cert(server_key.get(), "localhost", ca.get(), ca_key.get(), false, 2);
  write_file(dir / "server.pem", pem_of(leaf.get()));
  write_file(dir / "server.key", key_pem(server_key.get()));

  testing::FakeEppmServer server((dir / "server.pem").string(), (dir / "server.key").string());
  const wire::EppmConfig config{server.url("localhost"), std::nullopt, "u", "basic"};

  auto store_only = eppm_sign_in(config, "pw");
  ASSERT_FALSE(store_only);
  EXPECT_EQ(store_only.error().text().rfind("Sign-in: could not reach the server (", 0), 0u)
      << store_only.error().text();
  EXPECT_TRUE(server.requests().empty());

  const EppmTrust trust{pem_of(ca.get())};
  auto trusted = eppm_sign_in_trusting(config, "pw", trust);
  ASSERT_TRUE(trusted) << trusted.error().text();
  EXPECT_EQ((*trusted)->base_url, "https://localhost:" + std::to_string(server.port()) + "/p6ws/restapi");
  EXPECT_EQ(server.requests().size(), 2u);

  // The certificate names localhost, not 127.0.0.1.
  auto wrong_host =
      eppm_sign_in_trusting(wire::EppmConfig{server.url("127.0.0.1"), std::nullopt, "u", "basic"}, "pw", trust);
  ASSERT_FALSE(wrong_host);
  EXPECT_EQ(wrong_host.error().text().rfind("Sign-in: could not reach the server (", 0), 0u);
}

}  // namespace
}  // namespace norvo::connectors
