-- What the desks' group role bw_desk may do in a database that bwctl init-db made:
-- read every table, write the entries, the import batches and new counterparties.
-- The users, books and grants tables stay the owner's to change. Run as the owner:
--   psql "postgresql://bw_owner@db.example/underwrite" -f scripts/desk-grants.sql
GRANT SELECT ON ALL TABLES IN SCHEMA public TO bw_desk;
GRANT INSERT, UPDATE, DELETE ON underwrite_trades, import_batches TO bw_desk;
GRANT INSERT ON counterparties TO bw_desk;
GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO bw_desk;
