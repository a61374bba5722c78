// Run by the C host: its own native, the version numbers and the libraries it registered.
print(host_version() + " " + _versionnumber_ + " " + _version_ + "\n");
print(format("%s|%5.1f|%x", "host", 2.25, 255) + " " + startswith("host", "ho") + " " + blob(3).len() + " " + abs(-4) + "\n");
print(vargv.len() + " " + typeof this + "\n");
throw "reported by the host's error handler";
