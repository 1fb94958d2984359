# Every office's reader, each fetching any page through the shared HTTP client.
ravo_fuzz(fetch_readers_fuzz DICT html.dict SEEDS pages)
