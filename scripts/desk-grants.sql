-- What the desks' group role bw_desk may do in a database that bwctl init-db made.
-- Run as the owner, again after every bwctl init-db of a newer version:
--   psql "postgresql://bw_owner@db.example/underwrite" -f scripts/desk-grants.sql
-- Row security (which init-db sets up) narrows every read and write of the entries,
-- the import batches and the history to the books that book_grants gives the role
-- the server authenticated: a row to read, bit 1 to write, bit 2 to delete.
-- Who wrote what and when is the database's: the desks give no change column, and the
-- history (entry_history) is written by the database alone.
REVOKE ALL ON ALL TABLES IN SCHEMA public FROM bw_desk;
GRANT SELECT ON ALL TABLES IN SCHEMA public TO bw_desk;
GRANT INSERT (l_ztbh, d_rq, l_zqnm, vc_zqdm, vc_zqmc, l_sclb, l_cxs, l_ywlb, l_tj, l_jsfs, en_je, en_fy, l_sl,
              vc_jyds, vc_bfzh, vc_memo, l_batch),
      UPDATE (l_ztbh, d_rq, l_zqnm, vc_zqdm, vc_zqmc, l_sclb, l_cxs, l_ywlb, l_tj, l_jsfs, en_je, en_fy, l_sl,
              vc_jyds, vc_bfzh, vc_memo),
      DELETE
    ON underwrite_trades TO bw_desk;
GRANT INSERT (l_ztbh, l_count, vc_file, vc_hash),
      UPDATE (l_count, l_first, l_last, vc_hash, vc_revoker, d_revoked)
    ON import_batches TO bw_desk;
-- Counterparties belong to no book and every book's entries name them: a desk with
-- the write grant on some book may add one, only the owner changes or removes them.
GRANT INSERT (vc_dsbh, vc_name, l_lb) ON counterparties TO bw_desk;
GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO bw_desk;
-- The import stages its rows in a table of its transaction's own.
DO $$ BEGIN EXECUTE format('GRANT TEMPORARY ON DATABASE %I TO bw_desk', current_database()); END $$;
