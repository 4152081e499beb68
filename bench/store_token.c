// Stores a sign-in token in the Secret Service the way the app keeps it.
//   zevra-bench-store-token API_BASE TOKEN
#include <libsecret/secret.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        g_printerr("usage: zevra-bench-store-token API_BASE TOKEN\n");
        return 2;
    }
    static const SecretSchema schema = {
        "app.zevra.desktop.SignIn",
        SECRET_SCHEMA_NONE,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {NULL, 0}},
    };
    GError* error = NULL;
    secret_password_store_sync(&schema, SECRET_COLLECTION_DEFAULT, "Zevra sign-in", argv[2], NULL,
                               &error, "service", "app.zevra.desktop", "account", argv[1], NULL);
    if (error) {
        g_printerr("store-token: %s\n", error->message);
        return 1;
    }
    return 0;
}
